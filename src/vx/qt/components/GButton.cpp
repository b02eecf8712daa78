/*
 * Builds the toolkit's push button and the helper that shows a button's icon in a theme's variant.
 * The constructor and set_icon_res both pass their text to take_icon, which chooses between a
 * resource icon, a path icon and a caption; set_icon records the plain path in "sIcon".
 * show_theme_icon later reads that property, asks make_theme_path for the variant and sets it only
 * when the resource exists and loads. It calls setIcon directly, so "sIcon" keeps the plain path.
 * Qt's button signals are forwarded straight to the listeners.
 */
#include "vx/qt/components/GButton.h"

#include "vx/log/pp.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/GThemes.h"
#include "vx/qt/components/checked_state.h"
#include "vx/qt/guitools/GGui.h"

#include <QFontMetrics>

namespace vx::qt {

namespace {

bool is_icon_path(const QString& text) {
    // A Qt resource path (":/...") or an absolute file path; a relative name is not taken for an
    // icon.
    return text.startsWith(QStringLiteral(":/")) || text.startsWith(QLatin1Char('/'));
}

}  // namespace

bool show_theme_icon(QAbstractButton* button, const QString& themeName) {
    // Accepts a null button too: it, and any button with no recorded icon, returns false
    // untouched.
    const QString plain = button != nullptr ? button->property("sIcon").toString() : QString();
    if (plain.isEmpty()) {
        return false;
    }
    // For "normal" no theme folder is inserted, so the plain icon is set again.
    const QString path = themes::make_theme_path(plain, themeName);
    // A missing variant leaves the current icon in place, whichever theme it belonged to.
    if (!does_res_exist(path)) {
        return false;
    }
    const QIcon icon(path);
    if (icon.isNull()) {
        return false;
    }
    button->setIcon(icon);
    return true;
}

GButton::GButton(const QString& text, const QString& toolTip, const QString& id) {
    widget = this;
    listener_clicked.context = this;
    // take_icon returns true for every "^" text, even with no prefix set, so such a text never
    // becomes a caption. Example: "OK" becomes the caption and the id; "^play" sets an icon and no
    // id.
    if (!take_icon(text, "GButton::GButton, res_prefix not set !") && !text.isEmpty()) {
        setText(text);
        vx::qt::set_id(this, text);
    }
    // Runs after the caption's id is set, so a given id wins.
    if (!id.isEmpty()) {
        vx::qt::set_id(this, id);
    }
    if (!toolTip.isEmpty()) {
        setToolTip(toolTip);
    }
    connect(this, &QPushButton::clicked, this, [this]() { listener_clicked.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QPushButton::pressed, this, [this]() { listener_pressed.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QPushButton::released, this,
            [this]() { listener_released.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QPushButton::toggled, this,
            [this](bool checked) { listener_toggled.fire_event(checked, FIRE_EVENT::DIRECT); });
}

GButton::~GButton() = default;

bool GButton::take_icon(const QString& text, const char* noPrefixError) {
    if (text.startsWith(QLatin1Char('^'))) {
        if (has_res_prefix()) {
            set_icon(this, get_res_path(text));
        } else {
            vx::pp_error(noPrefixError);
        }
        // Returns true even after the error, so the caller does not fall back to a caption.
        return true;
    }
    if (is_icon_path(text)) {
        set_icon(this, text);
        return true;
    }
    return false;
}

void GButton::set_id(const QString& id) { vx::qt::set_id(this, id); }

void GButton::set_icon_res(const QString& res) {
    if (res.isEmpty()) {
        // An empty path yields a null icon, so set_icon only clears "sIcon" and the old icon stays
        // shown.
        set_icon(this, res);
        return;
    }
    const GMainWindow* window = get_main_window(this);
    take_icon(res, "GButton::set_icon_res, prefix not set !");
    // Without a main window the plain icon stays; with one, that window's current theme variant
    // replaces it when present.
    if (window != nullptr) {
        show_theme_icon(this, window->get_theme_string());
    }
}

QString GButton::get_icon_res() const { return property("sIcon").toString(); }

GButton* GButton::adapt_size_to_font(int margin) {
    if (!text().isEmpty()) {
        // Example: a caption 60 px wide and a margin of 8 give a maximum width of 76. adjustSize
        // then resizes the button within that limit.
        setMaximumWidth(QFontMetrics(font()).horizontalAdvance(text()) + 2 * margin);
        adjustSize();
    }
    return this;
}

void GButton::set_text_toolTip(const QString& text, const QString& toolTip) {
    setText(text);
    setToolTip(toolTip);
}

void GButton::set_checked(bool checked, bool notify) { set_checked_state(*this, listener_toggled, checked, notify); }

}  // namespace vx::qt
