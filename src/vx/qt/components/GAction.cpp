/*
 * Adapts QAction to the listener model. Each Qt signal is connected to a lambda that fires the
 * matching listener at once, except triggered, which goes through on_triggered so that delay can
 * postpone it. A postponed firing holds a QPointer, so an action deleted in the meantime fires
 * nothing. Both triggered listeners fire together, the plain one first, then the one with the
 * checked state.
 */
#include "vx/qt/components/GAction.h"

#include "vx/log/pp.h"
#include "vx/qt/inline/GGui_inline.h"

#include <QPointer>

namespace vx::qt {

GAction::GAction(QObject* parent, const QString& text) : QAction(parent) {
    // An empty text leaves the text QAction starts with.
    if (!text.isEmpty()) {
        setText(text);
    }
    connect(this, &QAction::triggered, this, &GAction::on_triggered);
    connect(this, &QAction::hovered, this,
            [this]() { listener_hovered.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT); });
    connect(this, &QAction::visibleChanged, this, [this]() {
        vx::pp_trace("ACTION, visibleChanged");
        listener_visible_changed.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    });
    connect(this, &QAction::toggled, this, [this](bool on) {
        vx::pp_trace("ACTION, toggled:$", on);
        listener_toggled.fire_event(on, vx::FIRE_EVENT::DIRECT);
    });
    connect(this, &QAction::checkableChanged, this, [this](bool on) {
        vx::pp_trace("ACTION, checkableChanged:$", on);
        listener_checkable_changed.fire_event(on, vx::FIRE_EVENT::DIRECT);
    });
}

GAction::~GAction() = default;

GAction* GAction::set_short_cut(const QKeySequence& sequence) {
    setShortcut(sequence);
    return this;
}

void GAction::on_triggered(bool checked) {
    // With no delay the listeners run inside the triggered signal itself, before Qt's emit
    // returns.
    if (delay == 0) {
        fire_triggered(checked);
        return;
    }
    // The action may be gone by the time the deferred firing runs.
    invoke_later(
        [action = QPointer<GAction>(this), checked]() {
            // QPointer turns null once the action is destroyed.
            if (action) {
                action->fire_triggered(checked);
            }
        },
        static_cast<int>(delay));
}

void GAction::fire_triggered(bool checked) {
    listener_triggered.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    listener_triggered_checked.fire_event(checked, vx::FIRE_EVENT::DIRECT);
}

}  // namespace vx::qt
