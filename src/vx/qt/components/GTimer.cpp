/*
 * A timer that turns each QTimer timeout into a direct listener_timeout event and logs its own
 * destruction, with the object name when one is set.
 */
#include "vx/qt/components/GTimer.h"

#include "vx/log/pp.h"

namespace vx::qt {

GTimer::GTimer(QObject* parent) : QTimer(parent) {
    // The direct connection makes the listener run inside the timeout emission itself.
    connect(
        this, &QTimer::timeout, this, [this]() { listener_timeout.fire_event(vx::NO_PAYLOAD(), vx::FIRE_EVENT::DIRECT); },
        Qt::DirectConnection);
}

GTimer::~GTimer() {
    if (objectName().isEmpty()) {
        vx::pp("GTimer::~GTimer");
    } else {
        vx::pp("GTimer@$::~GTimer", objectName());
    }
}

void GTimer::set_start_stop(bool run) {
    if (run) {
        start();
    } else {
        stop();
    }
}

}  // namespace vx::qt
