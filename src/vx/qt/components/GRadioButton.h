#pragma once
// A radio button that reports its checked-state changes through a listener.

#include "vx/listener/Listener.h"
#include "vx/qt/inline/StringSetter.h"

#include <QRadioButton>
#include <QString>

namespace vx::qt {

class GRadioButton : public QRadioButton, public StringSetter<QRadioButton> {
    Q_OBJECT

public:
    /// No parent: a container adopts it. An empty tool tip sets none.
    explicit GRadioButton(const QString& text = QString(), const QString& toolTip = QString());
    ~GRadioButton() override;

    /// The new state on each change; its context is the radio button.
    vx::Listener<bool> listener_toggled;
};

}  // namespace vx::qt
