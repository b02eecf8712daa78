#pragma once
// A line edit that reports editing, return, selection, text and cursor
// changes through listeners and reads its text as a number.

#include "vx/listener/Listener.h"
#include "vx/qt/inline/ColorSetter.h"
#include "vx/qt/inline/StringSetter.h"

#include <QLineEdit>
#include <QString>

namespace vx::qt {

/// A cursor move, in characters from the start of the text.
struct CursorPos {
    int old_pos = 0;
    int new_pos = 0;

    /// "{old,new}".
    QString to_string() const;
};

class GLineEdit : public QLineEdit, public StringSetter<QLineEdit>, public ColorSetter {
    Q_OBJECT

public:
    /// No parent: a container adopts it.
    explicit GLineEdit(const QString& text = QString());
    ~GLineEdit() override;

    /// The trimmed text as a decimal number that fits 32 bits; `fallback`
    /// for anything else, the empty text included.
    int get_parsed_int(int fallback) const;
    long long get_parsed_long(long long fallback) const;
    /// The trimmed text in C notation (a point as decimal separator).
    double get_parsed_double(double fallback) const;

    vx::Listener<vx::NO_PAYLOAD> listener_editing_finished;
    vx::Listener<vx::NO_PAYLOAD> listener_input_rejected;
    vx::Listener<vx::NO_PAYLOAD> listener_return_pressed;
    vx::Listener<vx::NO_PAYLOAD> listener_selection_changed;
    vx::Listener<QString> listener_text_changed;
    /// Only edits by the user, not text set in code.
    vx::Listener<QString> listener_text_edited;
    /// The text, right after listener_editing_finished.
    vx::Listener<QString> listener_editing_finished_text;
    /// The text, right after listener_return_pressed.
    vx::Listener<QString> listener_return_pressed_text;
    vx::Listener<CursorPos> listener_cursor;
};

}  // namespace vx::qt
