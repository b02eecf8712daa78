#pragma once
// Questions about Qt input events (held modifiers and buttons, pressed key,
// wheel direction) and their one-line texts for the log.

#include "vx/str/xprint.h"

#include <QInputEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>

#include <ostream>

namespace vx::qt::event {

namespace mod {
bool is_alt(const QInputEvent* event);
bool is_ctrl(const QInputEvent* event);
bool is_shift(const QInputEvent* event);
/// Ctrl, Alt or Shift; Meta does not count.
bool is_any_meta(const QInputEvent* event);
/// The held modifiers as "ALT | SHIFT | CTRL" (in this order), empty when none.
QString to_string(const QInputEvent* event);
}  // namespace mod

namespace wheel {
bool is_forward(const QWheelEvent* event);
QString to_string(const QWheelEvent* event);
}  // namespace wheel

namespace mouse {
// The buttons held during the event, not the one that caused it.
bool is_left(const QMouseEvent* event);
bool is_right(const QMouseEvent* event);
bool is_middle(const QMouseEvent* event);
bool is_any_button(const QMouseEvent* event);
QString to_string(const QMouseEvent* event);
}  // namespace mouse

namespace key {
bool is_mod_key(const QKeyEvent* event);
bool is_mod_ctrl(const QKeyEvent* event);
bool is_mod_shift(const QKeyEvent* event);
bool is_mod_alt(const QKeyEvent* event);
bool is_mod_meta(const QKeyEvent* event);
// These read the event without checking it: the caller passes one.
bool is_up(const QKeyEvent* event);
bool is_down(const QKeyEvent* event);
bool is_left(const QKeyEvent* event);
bool is_right(const QKeyEvent* event);
bool is_space(const QKeyEvent* event);
/// Key and modifiers as one combination (keypad keys keep Qt::KeypadModifier).
QKeySequence to_key_sequence(const QKeyEvent* event);
/// to_key_sequence in Qt's native text.
QString to_string(const QKeyEvent* event);
}  // namespace key

}  // namespace vx::qt::event

/// "$" of a mouse event: its mouse::to_string text.
template <>
void vx::obj_to_stream<QMouseEvent>(std::ostream& out, const QMouseEvent& event);
