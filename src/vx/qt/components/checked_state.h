#pragma once

#include "vx/listener/BaseListener.h"
#include "vx/listener/StopListenerTemporary.h"

#include <QAbstractButton>

#include <optional>

namespace vx::qt {

/// Sets the button's checked state. With `notify` false the callbacks of
/// `toggled` miss the change and are all switched on afterwards.
inline void set_checked_state(QAbstractButton& button, vx::BaseListener& toggled, bool checked, bool notify) {
    std::optional<vx::StopListenerTemporary> silence;
    if (!notify) {
        silence.emplace(toggled);
    }
    button.setChecked(checked);
}

}  // namespace vx::qt
