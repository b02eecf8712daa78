#pragma once
// Inline helpers of the toolkit: the three growth size policies that wrap a
// widget's creation, the minimum width of panels, style sheets from "$"
// templates and running a callable later on the GUI thread.

#include "vx/convert/convert.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSizePolicy>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace vx::qt {

namespace detail {

// Every check here shares this helper, so the fatal report names this header
// with one fixed line, which stays the same whatever moves in this file.
inline void require_widget(const void* widget) {
    if (widget == nullptr) {
        vx::nullPointerHandling("vx/qt/inline/GGui_inline", 52, "qwt == NULL");
    }
}

inline QSizePolicy growth_policy(QSizePolicy::Policy horz, int horzStretch, QSizePolicy::Policy vert,
                                 int vertStretch) {
    QSizePolicy policy(horz, vert);
    policy.setHorizontalStretch(horzStretch);
    policy.setVerticalStretch(vertStretch);
    return policy;
}

}  // namespace detail

/// Grows in both directions; returns the widget so a call can wrap its creation.
template <typename W>
W* set_growable(W* widget) {
    detail::require_widget(widget);
    widget->setSizePolicy(detail::growth_policy(QSizePolicy::Expanding, 1, QSizePolicy::MinimumExpanding, 1));
    return widget;
}

/// Grows sideways only; the height stays fixed.
template <typename W>
W* set_growable_horizontal(W* widget) {
    detail::require_widget(widget);
    widget->setSizePolicy(detail::growth_policy(QSizePolicy::Expanding, 1, QSizePolicy::Fixed, 0));
    return widget;
}

/// Takes the vertical room; sideways it expands without stretch, so it is not
/// the mirror of set_growable_horizontal.
template <typename W>
W* set_growable_vertical(W* widget) {
    detail::require_widget(widget);
    widget->setSizePolicy(detail::growth_policy(QSizePolicy::Expanding, 0, QSizePolicy::Minimum, 1));
    return widget;
}

/// A panel never gets narrower than 20 pixels.
template <typename W>
void set_layout_extra(W* panel) {
    detail::require_widget(panel);
    panel->setMinimumWidth(20);
}

/// The widget's style sheet from a "$" template and its values.
template <typename... Args>
void set_xstyle(QWidget* widget, const char* format, const Args&... args) {
    widget->setStyleSheet(vx::convert::to_string(vx::str::xprintF(0, format, args...)));
}

/// Runs `callable` later on the application object's thread, from its event
/// loop, never inside this call. With `ms` above 0 the call waits that long
/// first: a single-shot timer on the GUI thread, a sleep on any other thread.
template <typename F>
void invoke_later(F callable, int ms) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        vx::pp_error("invoke_later, no application object");
        return;
    }
    auto post = [callable = std::move(callable)]() mutable {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(callable), Qt::QueuedConnection);
    };
    if (ms <= 0) {
        post();
    } else if (QThread::currentThread() == app->thread()) {
        QTimer::singleShot(ms, std::move(post));
    } else {
        QThread::msleep(static_cast<unsigned long>(ms));
        post();
    }
}

}  // namespace vx::qt
