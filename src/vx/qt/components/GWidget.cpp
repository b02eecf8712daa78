/*
 * Implements the widget base. Each Qt input and focus handler may trace the event, then fires the
 * matching listeners directly. Focus, enter and leave run Qt's default first, then fire the
 * listener without payload before the one that carries the event. Key handlers call the default
 * before their listener, and the mouse handlers never call it. A palette change queues
 * on_change_theme, which the base only traces.
 */
#include "vx/qt/components/GWidget.h"

#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/guitools/GGui.h"

#include <QMetaObject>

namespace vx::qt {

GWidget::GWidget(QWidget* parent) : QWidget(parent) {
    // Mouse tracking delivers move events without a button held, so listener_mouse_move also hears
    // plain hovering.
    setAttribute(Qt::WA_MouseTracking);
    // On mobile the focus policy stays Qt's default; elsewhere both tabbing and clicking give the
    // widget keyboard focus.
    if (!vx::os::is_mobile()) {
        setFocusPolicy(Qt::StrongFocus);
    }
}

GWidget::~GWidget() = default;

GMainWindow* GWidget::get_main_window() const { return vx::qt::get_main_window(this); }

void GWidget::on_change_theme(unsigned int theme) {
    // The level is checked before the name is built, so the default override costs almost nothing
    // unless tracing is on.
    if (!vx::log::should_log(vx::log::LEVEL_TRACE)) {
        return;
    }
    // An unnamed widget logs with an empty name and a named one as "@name", so the line reads
    // "GWidget@name::on_change_theme()".
    const QString name = objectName().isEmpty() ? QString() : QLatin1Char('@') + objectName();
    vx::pp_trace("GWidget$::on_change_theme(), theTheme:$ - overwrite me", name, theme);
}

void GWidget::mousePressEvent(QMouseEvent* e) {
    if (show_events) {
        vx::pp("GWidget::mousePressEvent, $", event::mouse::to_string(e));
    }
    listener_mouse_press.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (show_events) {
        vx::pp("GWidget::mouseReleaseEvent, $", event::mouse::to_string(e));
    }
    listener_mouse_release.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::mouseMoveEvent(QMouseEvent* e) {
    // Plain hovering would flood the trace: only drags are written, and their
    // text is built only for a line the level lets through.
    if (show_events && event::mouse::is_any_button(e) && vx::log::should_log(vx::log::LEVEL_DEBUG)) {
        vx::pp("GWidget::mouseMoveEvent, $", event::mouse::to_string(e));
    }
    listener_mouse_move.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::wheelEvent(QWheelEvent* e) {
    if (show_events) {
        vx::pp("GWidget::wheelEvent, $", event::wheel::to_string(e));
    }
    // Qt's default wheel handler ignores the event, so it goes on to the parent; no listener of
    // this widget hears wheel events.
    QWidget::wheelEvent(e);
}

void GWidget::keyPressEvent(QKeyEvent* e) {
    if (show_events) {
        vx::pp("GWidget::keyPressEvent, $", event::key::to_string(e));
    }
    // Qt's default runs first and marks the event ignored so a parent can still get it; the
    // listener fires afterwards regardless.
    QWidget::keyPressEvent(e);
    listener_key_press.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::keyReleaseEvent(QKeyEvent* e) {
    if (show_events) {
        vx::pp("GWidget::keyReleaseEvent, $", event::key::to_string(e));
    }
    QWidget::keyReleaseEvent(e);
    listener_key_release.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The listener without payload comes first, then the one with Qt's event; the same order holds
    // for focus out, enter and leave.
    listener_focus_in.fire_event({}, vx::FIRE_EVENT::DIRECT);
    listener_focus_in_event.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    listener_focus_out.fire_event({}, vx::FIRE_EVENT::DIRECT);
    listener_focus_out_event.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    listener_enter.fire_event({}, vx::FIRE_EVENT::DIRECT);
    listener_enter_event.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    listener_leave.fire_event({}, vx::FIRE_EVENT::DIRECT);
    listener_leave_event.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) {
        // The window finishes switching its theme before the widget hears of
        // it; the call is dropped with the widget.
        QMetaObject::invokeMethod(
            this, [this] { on_change_theme(vx::qt::get_theme(this)); }, Qt::QueuedConnection);
    }
}

}  // namespace vx::qt
