/*
 * Sets the tool tip when one is given and forwards each toggled signal, with its new state, to
 * listener_toggled.
 */
#include "vx/qt/components/GRadioButton.h"

namespace vx::qt {

GRadioButton::GRadioButton(const QString& text, const QString& toolTip) : QRadioButton(text) {
    // The string setter base acts on this button.
    widget = this;
    listener_toggled.context = this;
    if (!toolTip.isEmpty()) {
        setToolTip(toolTip);
    }
    connect(this, &QRadioButton::toggled, this,
            [this](bool checked) { listener_toggled.fire_event(checked, FIRE_EVENT::DIRECT); });
}

GRadioButton::~GRadioButton() = default;

}  // namespace vx::qt
