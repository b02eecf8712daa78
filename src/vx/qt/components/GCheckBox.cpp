/*
 * Relays QCheckBox's toggled, pressed and released signals to listeners fired directly, and routes
 * code-driven state changes through set_checked_state, which can keep the toggle listener from
 * hearing them.
 */
#include "vx/qt/components/GCheckBox.h"

#include "vx/qt/components/checked_state.h"

namespace vx::qt {

GCheckBox::GCheckBox(const QString& text, const QString& toolTip) : QCheckBox(text) {
    widget = this;
    // The toggle listener's context is the check box, so callbacks can tell which box fired.
    listener_toggled.context = this;
    if (!toolTip.isEmpty()) {
        setToolTip(toolTip);
    }
    connect(this, &QCheckBox::toggled, this,
            [this](bool checked) { listener_toggled.fire_event(checked, FIRE_EVENT::DIRECT); });
    connect(this, &QCheckBox::pressed, this,
            [this]() { listener_pressed.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QCheckBox::released, this,
            [this]() { listener_released.fire_event({}, FIRE_EVENT::DIRECT); });
}

GCheckBox::~GCheckBox() = default;

void GCheckBox::set_checked(bool on, bool notify) { set_checked_state(*this, listener_toggled, on, notify); }

}  // namespace vx::qt
