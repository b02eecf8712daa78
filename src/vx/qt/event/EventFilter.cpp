/*
 * Sees every event the application delivers and decides per event whether to consume it. A debug
 * line is written when dumping is on, the log level allows it and the event passes the three
 * filter sets. Touch events reach the automaton only once, from the window. Gesture events go to
 * the active GMainWindow, wheel events on a tab bar are swallowed, and Ctrl+Alt+wheel changes the
 * active window's GUI scale. Returning true stops delivery; every other path returns false so the
 * receiver still gets the event.
 */
#include "vx/qt/event/EventFilter.h"

#include "vx/log/pp.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/event/Event_to_string.h"

#include <QApplication>
#include <QGestureEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace vx::qt {

namespace {

// The same four types the automaton reacts to; any other event is passed on without this check.
bool is_touch(const QEvent* e) {
    switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return true;
        default:
            return false;
    }
}

// Null when no window is active or the active one is not a GMainWindow; each caller checks for
// that.
GMainWindow* active_main_window() { return dynamic_cast<GMainWindow*>(QApplication::activeWindow()); }

}  // namespace

EventFilter::EventFilter(QObject* parent) : QObject(parent) {}

EventFilter::~EventFilter() = default;

bool EventFilter::eventFilter(QObject* obj, QEvent* e) {
    // Every event passes here: the texts are built only for a line the level writes.
    if (dump_events.load() && vx::log::should_log(vx::log::LEVEL_DEBUG) && is_dumped(obj, e)) {
        vx::pp("EVENT <$>, <$>", event::to_string(e), event::obj_to_string(obj));
    }
    // Qt hands a touch event to the window first and then once more to every
    // widget it propagates to, each time in that receiver's coordinates. Only
    // the window's copy goes to the automaton, or each step would count
    // several times and jump between coordinate systems.
    if (!is_touch(e) || obj->isWindowType()) {
        automat.process_event(e);
    }
    // The main window sees the gesture, but false lets the receiving widget get it as well.
    if (e->type() == QEvent::Gesture) {
        if (GMainWindow* active = active_main_window()) {
            active->on_gesture_event(static_cast<QGestureEvent*>(e));
        }
        return false;
    }
    if (e->type() != QEvent::Wheel) {
        return false;
    }
    // The wheel never switches tabs.
    if (qobject_cast<QTabBar*>(obj) != nullptr) {
        return true;
    }
    auto* wheel = static_cast<QWheelEvent*>(e);
    // Both Alt and Ctrl must be held; otherwise the wheel reaches its widget unchanged.
    if (!event::mod::is_alt(wheel) || !event::mod::is_ctrl(wheel)) {
        return false;
    }
    GMainWindow* active = active_main_window();
    if (active == nullptr) {
        return false;
    }
    // A forward step enlarges and a backward step shrinks; consuming the event keeps the widget
    // under the cursor from also scrolling.
    active->gui_scale(event::wheel::is_forward(wheel) ? BIGGER : SMALLER);
    return true;
}

// Atomic because eventFilter reads this flag on every event.
void EventFilter::set_dump_events(bool on) { dump_events.store(on); }

bool EventFilter::is_dump_events() const { return dump_events.load(); }

void EventFilter::add_filter(QEvent::Type t) { filter_types.insert(t); }

void EventFilter::add_filter(const QList<QEvent::Type>& types) { filter_types.insert(types.cbegin(), types.cend()); }

void EventFilter::remove_filter(QEvent::Type t) { filter_types.erase(t); }

void EventFilter::add_object_filter(const QObject* o) {
    if (o != nullptr) {
        filter_objects.insert(o);
    }
}

void EventFilter::add_object_filter(const QList<QObject*>& objects) {
    for (const QObject* o : objects) {
        add_object_filter(o);
    }
}

void EventFilter::remove_object_filter(const QObject* o) { filter_objects.erase(o); }

// An empty name would match every unnamed object in is_dumped, so it is never stored.
void EventFilter::add_object_name_filter(const QString& n) {
    if (!n.isEmpty()) {
        filter_object_names.insert(n);
    }
}

void EventFilter::add_object_name_filter(const QList<QString>& names) {
    for (const QString& n : names) {
        add_object_name_filter(n);
    }
}

void EventFilter::remove_object_name_filter(const QString& n) { filter_object_names.erase(n); }

// Meant for add_filter(QList); TouchCancel is not among these types.
QList<QEvent::Type> EventFilter::gen_common_filter() {
    return {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
            QEvent::MouseMove,        QEvent::Wheel,              QEvent::TouchBegin,
            QEvent::TouchUpdate,      QEvent::TouchEnd,           QEvent::KeyPress,
            QEvent::KeyRelease,       QEvent::FocusIn,            QEvent::FocusOut,
            QEvent::Enter,            QEvent::Leave,              QEvent::HoverEnter,
            QEvent::HoverMove,        QEvent::HoverLeave,         QEvent::DragEnter,
            QEvent::DragMove,         QEvent::DragLeave,          QEvent::Drop};
}

// All three conditions must hold and an empty set passes. Example: types {KeyPress}, no objects,
// names {"edit"} dumps only key presses of objects named "edit".
bool EventFilter::is_dumped(QObject* obj, QEvent* e) const {
    return (filter_objects.empty() || filter_objects.count(obj) > 0) &&
           (filter_types.empty() || filter_types.count(e->type()) > 0) &&
           (filter_object_names.empty() || filter_object_names.count(obj->objectName()) > 0);
}

}  // namespace vx::qt
