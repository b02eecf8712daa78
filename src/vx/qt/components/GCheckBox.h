#pragma once
// A check box that reports toggles, presses and releases through listeners
// and can change its state without telling the toggle listener.

#include "vx/listener/Listener.h"
#include "vx/qt/inline/StringSetter.h"

#include <QCheckBox>
#include <QString>

namespace vx::qt {

class GCheckBox : public QCheckBox, public StringSetter<QCheckBox> {
    Q_OBJECT

public:
    /// No parent: a container adopts it. An empty tool tip sets none.
    explicit GCheckBox(const QString& text = QString(), const QString& toolTip = QString());
    ~GCheckBox() override;

    /// With `notify` false the toggle callbacks miss this change and are all
    /// switched on afterwards; pressed and released never see code changes.
    void set_checked(bool on, bool notify);

    /// The new state on each toggle; its context is the check box.
    vx::Listener<bool> listener_toggled;
    vx::Listener<vx::NO_PAYLOAD> listener_pressed;
    vx::Listener<vx::NO_PAYLOAD> listener_released;
};

}  // namespace vx::qt
