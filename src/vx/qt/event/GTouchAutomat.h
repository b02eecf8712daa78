#pragma once
// Turns the touch points of the application's touch events into gestures:
// one finger gives its raw movement and the distance it travelled, two
// fingers give the travel of their midpoint, the change of their distance as
// a ratio and the turn of the line between them in degrees.

#include "vx/listener/Listener.h"

#include <QEvent>
#include <QEventPoint>
#include <QPointF>

namespace vx::qt::event {

class GTouchAutomat {
public:
    enum STATE : int {
        IDLE = 0,
        ONE_FINGER = 1,
        TWO_FINGERS = 2,
    };

    GTouchAutomat() = default;
    GTouchAutomat(const GTouchAutomat&) = delete;
    GTouchAutomat& operator=(const GTouchAutomat&) = delete;
    virtual ~GTouchAutomat();

    /// Feeds one event; everything but touch begin, update, end and cancel
    /// is ignored.
    void process_event(QEvent* e);
    /// Back to idle, forgetting the gesture in progress.
    void reset_state();
    void handle_one_finger(const QEventPoint& p);
    void handle_two_finger(const QEventPoint& p1, const QEventPoint& p2);

    virtual void on_delta(QPointF d);
    virtual void on_pan(int d);
    virtual void on_zoom(float r);
    virtual void on_rotate(float deg);
    virtual void on_double_tab();

    /// Travelled distance in whole pixels.
    vx::Listener<int> listener_pan;
    /// New finger distance over the previous one.
    vx::Listener<float> listener_zoom;
    /// Turn since the previous step, in degrees within (-180, 180].
    vx::Listener<float> listener_rotate;
    /// Raw movement of a single finger.
    vx::Listener<QPointF> listener_delta;

    int state = IDLE;
    QPointF last_pos;
    double last_distance = 0;
    double last_angle = 0;
    QPointF last_center;
};

}  // namespace vx::qt::event
