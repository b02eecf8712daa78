#include "vx/qt/event/GTouchAutomat.h"

#include "vx/log/pp.h"

#include <QTouchEvent>

#include <cmath>

namespace vx::qt::event {

namespace {

// Below these a step counts as noise. Every step still becomes the new
// reference, so small movements never add up to a gesture.
constexpr float kZoomThreshold = 0.001f;
constexpr float kRotateThreshold = 0.1f;

int rounded_length(QPointF d) { return static_cast<int>(std::lround(std::hypot(d.x(), d.y()))); }

/// An angle difference in degrees brought into (-180, 180], so that two
/// fingers turning across the left-pointing line report the small turn they
/// made and not nearly a full circle.
double wrap_degrees(double deg) {
    deg = std::fmod(deg, 360.0);
    if (deg > 180.0) {
        deg -= 360.0;
    } else if (deg <= -180.0) {
        deg += 360.0;
    }
    return deg;
}

}  // namespace

GTouchAutomat::~GTouchAutomat() = default;

void GTouchAutomat::process_event(QEvent* e) {
    switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate: {
            const QList<QEventPoint>& points = static_cast<QTouchEvent*>(e)->points();
            if (points.isEmpty()) {
                reset_state();
            } else if (points.size() == 1) {
                handle_one_finger(points.at(0));
            } else {
                handle_two_finger(points.at(0), points.at(1));
            }
            break;
        }
        // A cancelled touch ends like a lifted one; otherwise the next touch
        // would continue from the cancelled gesture's last point.
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            reset_state();
            break;
        default:
            break;
    }
}

void GTouchAutomat::reset_state() {
    vx::pp_trace("GTouchAutomat::reset_state");
    state = IDLE;
    last_distance = 0;
    last_angle = 0;
}

// Positions are read in window coordinates (the scene position), the same
// in every copy of a touch event whichever widget it is delivered to.
void GTouchAutomat::handle_one_finger(const QEventPoint& p) {
    const QPointF pos = p.scenePosition();
    if (state != ONE_FINGER) {
        state = ONE_FINGER;
        last_pos = pos;
        return;
    }
    const QPointF delta = pos - last_pos;
    on_delta(delta);
    last_pos = pos;
    const int travelled = rounded_length(delta);
    if (travelled != 0) {
        on_pan(travelled);
    }
}

void GTouchAutomat::handle_two_finger(const QEventPoint& p1, const QEventPoint& p2) {
    vx::pp_trace("GTouchAutomat::handle_two_finger");
    const QPointF a = p1.scenePosition();
    const QPointF b = p2.scenePosition();
    const double distance = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    const QPointF center = (a + b) * 0.5;

    if (state == TWO_FINGERS) {
        const int pan = rounded_length(center - last_center);
        if (pan != 0) {
            on_pan(pan);
        }
        if (last_distance > 0) {
            const float ratio = static_cast<float>(distance / last_distance);
            if (std::fabs(ratio - 1.0f) > kZoomThreshold) {
                on_zoom(ratio);
            }
        }
        const float degrees = static_cast<float>(wrap_degrees((angle - last_angle) * 180.0 / M_PI));
        if (std::fabs(degrees) > kRotateThreshold) {
            on_rotate(degrees);
        }
    } else {
        state = TWO_FINGERS;
    }
    last_distance = distance;
    last_angle = angle;
    last_center = center;
}

void GTouchAutomat::on_delta(QPointF d) { listener_delta.fire_event(d, vx::FIRE_EVENT::DIRECT); }

void GTouchAutomat::on_pan(int d) { listener_pan.fire_event(d, vx::FIRE_EVENT::DIRECT); }

void GTouchAutomat::on_zoom(float r) {
    vx::pp("GTouchAutomat::on_zoom, delta:$", r);
    listener_zoom.fire_event(r, vx::FIRE_EVENT::DIRECT);
}

void GTouchAutomat::on_rotate(float deg) {
    vx::pp("GTouchAutomat::on_rotate, degree:$", deg);
    listener_rotate.fire_event(deg, vx::FIRE_EVENT::DIRECT);
}

void GTouchAutomat::on_double_tab() { vx::pp("GTouchAutomat::on_double_tab"); }

}  // namespace vx::qt::event
