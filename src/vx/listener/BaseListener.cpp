/*
 * Holds the out-of-line parts shared by listeners of every payload type: their log lines and the
 * hand-off of queued deliveries to the application object.
 */
#include "vx/listener/BaseListener.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vx {

Nameable::~Nameable() = default;

void BaseListener::log_already_appended(const std::string& key) {
    pp("Listener::append '$' already appended!", key);
}

void BaseListener::log_destroyed(const std::string& name) { pp("Listener::~Listener@$", name); }

void BaseListener::log_no_application() {
    pp_warn("Listener::fire_event, no application object for a queued delivery");
}

bool BaseListener::post_to_application(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return false;
    }
    // The call runs later in the application object's thread, once its event loop handles the
    // posted event.
    return QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

}  // namespace vx
