#pragma once
// Base of the widgets that draw themselves and take raw input: Qt's input and
// focus events come out as listener events, so owners bind callbacks instead
// of deriving. On request every input event is traced to the log.

#include "vx/listener/Listener.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace vx::qt {

class GMainWindow;

class GWidget : public QWidget {
    Q_OBJECT

public:
    explicit GWidget(QWidget* parent);
    ~GWidget() override;

    /// The main window that holds the widget, or null.
    GMainWindow* get_main_window() const;

    void set_show_event(bool on) { show_events = on; }
    bool is_show_events() const { return show_events; }

    /// Where a derived widget adapts its own colours after a theme change:
    /// called from the event loop after each palette change, with the theme
    /// of the widget's main window (0 without one) as it is by then.
    virtual void on_change_theme(unsigned int theme);

    // The event pointers are Qt's own and valid only during the callback.
    vx::Listener<QMouseEvent*> listener_mouse_press;
    vx::Listener<QMouseEvent*> listener_mouse_release;
    vx::Listener<QMouseEvent*> listener_mouse_move;
    vx::Listener<QKeyEvent*> listener_key_press;
    vx::Listener<QKeyEvent*> listener_key_release;
    vx::Listener<vx::NO_PAYLOAD> listener_focus_in;
    vx::Listener<QFocusEvent*> listener_focus_in_event;
    vx::Listener<vx::NO_PAYLOAD> listener_focus_out;
    vx::Listener<QFocusEvent*> listener_focus_out_event;
    vx::Listener<vx::NO_PAYLOAD> listener_enter;
    vx::Listener<QEnterEvent*> listener_enter_event;
    vx::Listener<vx::NO_PAYLOAD> listener_leave;
    vx::Listener<QEvent*> listener_leave_event;

protected:
    // The mouse handlers keep the event accepted, so a press on the widget
    // stays here; key and wheel events travel on to the parent.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool show_events = false;
};

}  // namespace vx::qt
