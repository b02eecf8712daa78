#pragma once

#include "vx/listener/BaseListener.h"

namespace vx {

/// Switches every callback of a listener off while it lives and all of them
/// on when it ends (also those that were off before). One thread, no
/// nesting count.
class StopListenerTemporary {
public:
    explicit StopListenerTemporary(BaseListener& listener);
    ~StopListenerTemporary();

    StopListenerTemporary(const StopListenerTemporary&) = delete;
    StopListenerTemporary& operator=(const StopListenerTemporary&) = delete;

private:
    BaseListener& listener;
};

}  // namespace vx
