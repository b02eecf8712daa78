#pragma once
// An action (menu entry or hot key) whose Qt signals arrive as listener
// events. Triggering fires listener_triggered and then
// listener_triggered_checked, at once or, with a delay, later from the GUI
// thread's event loop.

#include "vx/listener/Listener.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <cstdint>

namespace vx::qt {

class GAction : public QAction {
    Q_OBJECT

public:
    /// `text` is set only when it is not empty.
    GAction(QObject* parent, const QString& text);
    ~GAction() override;

    /// Sets the shortcut; returns this action for chained calls.
    GAction* set_short_cut(const QKeySequence& sequence);

    vx::Listener<vx::NO_PAYLOAD> listener_triggered;
    /// Fired right after listener_triggered, with the checked state.
    vx::Listener<bool> listener_triggered_checked;
    /// Milliseconds. 0 fires the triggered listeners inside the signal; above 0
    /// after that wait, below 0 from the next turn of the event loop.
    std::int64_t delay = 0;
    vx::Listener<vx::NO_PAYLOAD> listener_hovered;
    vx::Listener<vx::NO_PAYLOAD> listener_visible_changed;
    vx::Listener<bool> listener_toggled;
    vx::Listener<bool> listener_checkable_changed;

private:
    void on_triggered(bool checked);
    void fire_triggered(bool checked);
};

}  // namespace vx::qt
