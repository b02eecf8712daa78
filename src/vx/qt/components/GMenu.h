#pragma once
// The toolkit's popup menu, built in code on every request and popped up at
// the mouse: short operations for sub-menus, action entries, separators and
// styled title labels. Entries are GActions whose listeners the caller binds.

#include "vx/qt/components/GAction.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

namespace vx::qt {

class GMenu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

    /// A menu owned by `parent` with its font and grey-line separators. The
    /// width is fixed on Android only; elsewhere the menu sizes itself.
    static GMenu* gen_menu(QWidget* parent, unsigned int width);

    /// Fixes the width on Android; does nothing elsewhere.
    void set_width(unsigned int width);
    /// A sub-menu with this menu's font, appended to this menu.
    GMenu* gen_sub_menu(const QString& title, unsigned int width);
    /// An entry whose action belongs to this menu's parent, so it outlives a
    /// menu that goes first. `checked` counts only for a checkable entry. The
    /// last argument is kept for callers and has no effect.
    GAction* gen_action(const QString& text, bool checkable, bool checked, bool enabled, unsigned long long);
    QAction* gen_separator();
    /// A yellow-on-grey title entry that lets mouse events through to the menu.
    void gen_label(const QString& text);
    /// Pops up at the mouse moved down by `dy` pixels (up when negative) and
    /// returns at once. A menu without parent widget is not shown.
    void show_at_mouse_pos(int dy);
};

}  // namespace vx::qt
