/*
 * Builds menus and their entries in code. gen_menu makes the top menu, and sub-menus, actions,
 * separators and labels are added to it in call order, which is the order they appear in. Width
 * fixing for both the menu and its sub-menus goes through one Android-only helper, and style
 * sheets are Latin-1 strings applied when an object is made.
 */
#include "vx/qt/components/GMenu.h"

#include "vx/os/os.h"

#include <QCursor>
#include <QLabel>
#include <QWidgetAction>

namespace vx::qt {

namespace {

// Sub-menus inherit it from their parent menu.
const char* const separatorStyle = "QMenu::separator { height: 1px; background: #707070; margin: 6px 10px; }";
const char* const labelStyle = "QLabel{    color: yellow;    background: #303030;    padding: 6px 12px;}";

// A width of 0 leaves the menu free to size itself; any other value sets minimum and maximum
// alike, so 300 gives exactly 300 pixels.
void fix_width(QMenu* menu, unsigned int width) {
    if (width != 0 && vx::os::is_android()) {
        menu->setMinimumWidth(static_cast<int>(width));
        menu->setMaximumWidth(static_cast<int>(width));
    }
}

}  // namespace

GMenu* GMenu::gen_menu(QWidget* parent, unsigned int width) {
    auto* menu = new GMenu(parent);
    if (parent != nullptr) {
        menu->setFont(parent->font());
    }
    fix_width(menu, width);
    menu->setStyleSheet(QString::fromLatin1(separatorStyle));
    return menu;
}

void GMenu::set_width(unsigned int width) { fix_width(this, width); }

GMenu* GMenu::gen_sub_menu(const QString& title, unsigned int width) {
    auto* sub = new GMenu(title, this);
    addMenu(sub);
    sub->setFont(font());
    fix_width(sub, width);
    return sub;
}

GAction* GMenu::gen_action(const QString& text, bool checkable, bool checked, bool enabled, unsigned long long) {
    auto* action = new GAction(parent(), text);
    // The checked state is applied only after setCheckable, since Qt ignores setChecked on an
    // action that is not checkable.
    if (checkable) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
    addAction(action);
    action->setEnabled(enabled);
    return action;
}

QAction* GMenu::gen_separator() { return addSeparator(); }

void GMenu::gen_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QString::fromLatin1(labelStyle));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* entry = new QWidgetAction(this);
    entry->setDefaultWidget(label);
    addAction(entry);
}

void GMenu::show_at_mouse_pos(int dy) {
    QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    // The cursor is mapped into the owner's coordinates, shifted, then mapped back to global: a dy
    // of 10 shows the menu 10 pixels below the cursor.
    QPoint pos = owner->mapFromGlobal(QCursor::pos());
    if (dy != 0) {
        pos.ry() += dy;
    }
    popup(owner->mapToGlobal(pos));
}

}  // namespace vx::qt
