/*
 * Helpers that test and describe Qt input events for logging and input handling, grouped by
 * modifier, wheel, mouse and key. Most helpers first pass the event to require, which sends a null
 * pointer to the fatal handler with a fixed line and text for each operation. The arrow-key and
 * space tests skip that check. The to_string functions build lists as "A | B | " and cut the last
 * separator. obj_to_stream lets the stream formatter print a mouse event with the same text.
 */
#include "vx/qt/event/Event.h"

#include "vx/log/fatal.h"

namespace vx::qt::event {

namespace {

// The line numbers below are part of the fatal report that tools and people
// look for; they are fixed per operation, not the position in this file.
void require(const void* event, int line, const char* text) {
    if (event == nullptr) {
        vx::nullPointerHandling("vx/qt/event/Event", line, QString::fromLatin1(text));
    }
}

/// Cuts a list built as "A | B | " before its last separator.
QString cut_last_separator(QString text) {
    // lastIndexOf finds the trailing separator, so "ALT | SHIFT | " becomes "ALT | SHIFT", and an
    // empty text stays empty.
    const int pos = text.lastIndexOf(QStringLiteral(" | "));
    if (pos >= 0) {
        text.truncate(pos);
    }
    return text;
}

}  // namespace

namespace mod {

bool is_alt(const QInputEvent* event) {
    require(event, 16, "event == NULL");
    return event->modifiers().testFlag(Qt::AltModifier);
}

bool is_ctrl(const QInputEvent* event) {
    require(event, 23, "event == NULL");
    return event->modifiers().testFlag(Qt::ControlModifier);
}

bool is_shift(const QInputEvent* event) {
    require(event, 30, "event == NULL");
    return event->modifiers().testFlag(Qt::ShiftModifier);
}

bool is_any_meta(const QInputEvent* event) {
    // Meta is not counted; each of the three tests checks the event for null itself.
    return is_ctrl(event) || is_alt(event) || is_shift(event);
}

QString to_string(const QInputEvent* event) {
    require(event, 42, "event == NULL");
    const Qt::KeyboardModifiers held = event->modifiers();
    QString text;
    // The order is always ALT, SHIFT, CTRL, whatever the press order, and Meta is never listed:
    // Ctrl+Shift gives "SHIFT | CTRL".
    if (held.testFlag(Qt::AltModifier)) {
        text += QStringLiteral("ALT | ");
    }
    if (held.testFlag(Qt::ShiftModifier)) {
        text += QStringLiteral("SHIFT | ");
    }
    if (held.testFlag(Qt::ControlModifier)) {
        text += QStringLiteral("CTRL | ");
    }
    return cut_last_separator(text);
}

}  // namespace mod

namespace wheel {

bool is_forward(const QWheelEvent* event) {
    require(event, 68, "event == NULL");
    const QPoint angle = event->angleDelta();
    // Either axis counts: angleDelta (0, 120) is forward, while (0, -120) and (0, 0) are both
    // backward.
    return angle.y() > 0 || angle.x() > 0;
}

QString to_string(const QWheelEvent* ev) {
    require(ev, 75, "ev == NULL");
    const char* direction = is_forward(ev) ? "FORWARD" : "BACKWARD";
    // The modifier part is added only when some modifier is held.
    if (ev->modifiers() == Qt::NoModifier) {
        return str::qprintF("QWheelEvent, $, pixelDelta:$, angleDelta:$", direction, ev->pixelDelta(),
                            ev->angleDelta());
    }
    return str::qprintF("QWheelEvent, $, pixelDelta:$, angleDelta:$. modifiers:$", direction, ev->pixelDelta(),
                        ev->angleDelta(), mod::to_string(ev));
}

}  // namespace wheel

namespace mouse {

bool is_left(const QMouseEvent* event) {
    require(event, 91, "event == NULL");
    return event->buttons().testFlag(Qt::LeftButton);
}

bool is_right(const QMouseEvent* event) {
    require(event, 97, "event == NULL");
    return event->buttons().testFlag(Qt::RightButton);
}

bool is_middle(const QMouseEvent* event) {
    require(event, 103, "event == NULL");
    return event->buttons().testFlag(Qt::MiddleButton);
}

bool is_any_button(const QMouseEvent* event) {
    return is_left(event) || is_middle(event) || is_right(event);
}

QString to_string(const QMouseEvent* event) {
    require(event, 114, "event == NULL");
    QString text = QStringLiteral("QMouseEvent, ");
    const Qt::MouseButtons held = event->buttons();
    // With no button held, the button part is left out entirely and only the position and any
    // modifiers remain.
    if (held != Qt::NoButton) {
        QString buttons;
        if (held.testFlag(Qt::LeftButton)) {
            buttons += QStringLiteral("LEFT | ");
        }
        if (held.testFlag(Qt::RightButton)) {
            buttons += QStringLiteral("RIGHT | ");
        }
        if (held.testFlag(Qt::MiddleButton)) {
            buttons += QStringLiteral("MIDDLE | ");
        }
        text += str::qprintF("{$}, ", cut_last_separator(buttons));
    }
    if (event->modifiers() != Qt::NoModifier) {
        text += str::qprintF("{$}, ", mod::to_string(event));
    }
    // position() is fractional; toPoint rounds it to whole pixels.
    text += str::qprintF("at $", event->position().toPoint());
    return text;
}

}  // namespace mouse

namespace key {

bool is_mod_key(const QKeyEvent* event) {
    // True when the key pressed is itself a modifier; Meta counts here, unlike in mod::to_string.
    require(event, 158, "event == NULL");
    switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
            return true;
        default:
            return false;
    }
}

bool is_mod_ctrl(const QKeyEvent* ev) {
    require(ev, 169, "ev == NULL");
    return ev->modifiers().testFlag(Qt::ControlModifier);
}

bool is_mod_shift(const QKeyEvent* ev) {
    require(ev, 174, "ev == NULL");
    return ev->modifiers().testFlag(Qt::ShiftModifier);
}

bool is_mod_alt(const QKeyEvent* ev) {
    require(ev, 179, "ev == NULL");
    return ev->modifiers().testFlag(Qt::AltModifier);
}

bool is_mod_meta(const QKeyEvent* ev) {
    require(ev, 184, "ev == NULL");
    return ev->modifiers().testFlag(Qt::MetaModifier);
}

// These five read the key directly, without a null check.
bool is_up(const QKeyEvent* event) { return event->key() == Qt::Key_Up; }
bool is_down(const QKeyEvent* event) { return event->key() == Qt::Key_Down; }
bool is_left(const QKeyEvent* event) { return event->key() == Qt::Key_Left; }
bool is_right(const QKeyEvent* event) { return event->key() == Qt::Key_Right; }
bool is_space(const QKeyEvent* event) { return event->key() == Qt::Key_Space; }

QKeySequence to_key_sequence(const QKeyEvent* event) {
    require(event, 211, "event == NULL");
    // The key code and the modifier bits are combined into one value; to_string prints that
    // sequence in the platform's native form.
    return QKeySequence(event->key() | event->modifiers().toInt());
}

QString to_string(const QKeyEvent* event) {
    return to_key_sequence(event).toString(QKeySequence::NativeText);
}

}  // namespace key

}  // namespace vx::qt::event

// The stream formatter uses this specialisation, so a QMouseEvent prints as the text of
// mouse::to_string.
template <>
void vx::obj_to_stream<QMouseEvent>(std::ostream& out, const QMouseEvent& event) {
    out << vx::qt::event::mouse::to_string(&event).toStdString();
}
