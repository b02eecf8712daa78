/*
 * Disables a listener's callbacks for the guard's lifetime and enables all of them when it ends.
 */
#include "vx/listener/StopListenerTemporary.h"

namespace vx {

StopListenerTemporary::StopListenerTemporary(BaseListener& listener) : listener(listener) {
    listener.enable_all_listener(false);
}

StopListenerTemporary::~StopListenerTemporary() { listener.enable_all_listener(true); }

}  // namespace vx
