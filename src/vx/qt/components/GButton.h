#pragma once
// The toolkit's push button. One text decides what it shows: "^name" an
// icon below the resource prefix, ":/..." or "/..." an icon path, anything
// else a caption that is also the button's id. Clicks, presses, releases and
// checked-state changes arrive through listeners.

#include "vx/listener/Listener.h"
#include "vx/qt/inline/StringSetter.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QVariant>

#include <type_traits>

namespace vx::qt {

/// Shows the icon at `path` and records the path in the property "sIcon",
/// by which the theme code finds the button's icon again. When nothing can
/// be loaded from `path` the button keeps its icon and "sIcon" becomes empty.
template <typename W>
void set_icon(W* button, const QString& path) {
    static_assert(std::is_base_of_v<QAbstractButton, W>, "set_icon needs a button");
    if (button == nullptr) {
        return;
    }
    const QIcon icon(path);
    // Qt reads some image files only when the icon is first drawn, so a
    // missing one can make a non-null icon: ask for a pixmap to know.
    if (icon.isNull() || icon.pixmap(QSize(16, 16)).isNull()) {
        button->setProperty("sIcon", QString());
        return;
    }
    button->setIcon(icon);
    button->setProperty("sIcon", path);
}

/// Shows the variant of the button's icon for the theme named `themeName`
/// ("normal", "dark", "green") when the bundle has one; returns whether it
/// did. "sIcon" keeps the plain path the icon was set from, so each theme
/// change starts from it rather than from the previous theme's variant.
bool show_theme_icon(QAbstractButton* button, const QString& themeName);

class GButton : public QPushButton, public StringSetter<QPushButton> {
    Q_OBJECT

public:
    /// No parent: a container adopts it. A non-empty `id` replaces the id
    /// taken from a caption; an empty tool tip sets none.
    explicit GButton(const QString& text, const QString& toolTip = QString(), const QString& id = QString());
    ~GButton() override;

    void set_id(const QString& id);
    /// Sets the icon that "^name" or a path names, then shows its variant
    /// for the theme of the main window holding the button, if any. An
    /// empty `res` only clears "sIcon".
    void set_icon_res(const QString& res);
    /// The property "sIcon"; empty when the button has no icon.
    QString get_icon_res() const;
    /// Narrows the button to its caption plus `margin` on each side; a
    /// button without caption stays as it is.
    GButton* adapt_size_to_font(int margin);
    void set_text_toolTip(const QString& text, const QString& toolTip);
    /// With `notify` false the toggle callbacks miss this change and are all
    /// switched on afterwards.
    void set_checked(bool checked, bool notify);

    /// Its context is the button, so that a member function of the main
    /// window holding it can be bound.
    vx::Listener<vx::NO_PAYLOAD> listener_clicked;
    vx::Listener<vx::NO_PAYLOAD> listener_pressed;
    vx::Listener<vx::NO_PAYLOAD> listener_released;
    vx::Listener<bool> listener_toggled;

private:
    /// Sets the icon that "^name" or a path names and says whether `text`
    /// named one; "^name" without resource prefix writes `noPrefixError`.
    bool take_icon(const QString& text, const char* noPrefixError);
};

}  // namespace vx::qt
