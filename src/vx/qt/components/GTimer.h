#pragma once
// A QTimer that reports its time-outs through a listener instead of a signal
// connection made by the owner. Interval, single-shot mode and starting stay
// QTimer's own operations.

#include "vx/listener/Listener.h"

#include <QObject>
#include <QTimer>

namespace vx::qt {

class GTimer : public QTimer {
    Q_OBJECT

public:
    /// The owner passed as parent deletes the timer with itself.
    explicit GTimer(QObject* parent);
    ~GTimer() override;

    /// true starts the timer with the interval set before, false stops it.
    void set_start_stop(bool run);

    /// Fired at once, on the timer's thread, on every time-out.
    vx::Listener<vx::NO_PAYLOAD> listener_timeout;
};

}  // namespace vx::qt
