/*
 * Relays QLineEdit's signals to listeners fired directly, and reads the text as int, long long or
 * double with a caller's fallback. Editing-finished and return-pressed each fire a payload-free
 * listener first, then one carrying the current text. Cursor moves arrive as a CursorPos pair,
 * which can render itself as "{old,new}".
 */
#include "vx/qt/components/GLineEdit.h"

#include "vx/convert/convert.h"
#include "vx/str/xprint.h"

#include <limits>
#include <optional>

namespace vx::qt {

namespace {

std::optional<long long> read_decimal(const QString& text) {
    bool ok = false;
    // Trimmed, then read in base 10: " 42 " gives 42, while "0x10" and values beyond long long
    // fail and yield nothing.
    const long long value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

}  // namespace

// Cursor 3 moving to 4 prints "{3,4}".
QString CursorPos::to_string() const { return vx::convert::to_string(vx::str::xprintF(0, "{$,$}", old_pos, new_pos)); }

GLineEdit::GLineEdit(const QString& text) : QLineEdit(text) {
    StringSetter<QLineEdit>::widget = this;
    ColorSetter::widget = this;
    connect(this, &QLineEdit::editingFinished, this, [this]() {
        listener_editing_finished.fire_event({}, FIRE_EVENT::DIRECT);
        listener_editing_finished_text.fire_event(this->text(), FIRE_EVENT::DIRECT);
    });
    connect(this, &QLineEdit::inputRejected, this,
            [this]() { listener_input_rejected.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QLineEdit::returnPressed, this, [this]() {
        listener_return_pressed.fire_event({}, FIRE_EVENT::DIRECT);
        listener_return_pressed_text.fire_event(this->text(), FIRE_EVENT::DIRECT);
    });
    connect(this, &QLineEdit::selectionChanged, this,
            [this]() { listener_selection_changed.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& now) { listener_text_changed.fire_event(now, FIRE_EVENT::DIRECT); });
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& now) { listener_text_edited.fire_event(now, FIRE_EVENT::DIRECT); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int oldPos, int newPos) {
        listener_cursor.fire_event(CursorPos{oldPos, newPos}, FIRE_EVENT::DIRECT);
    });
}

GLineEdit::~GLineEdit() = default;

int GLineEdit::get_parsed_int(int fallback) const {
    const std::optional<long long> value = read_decimal(text());
    // Parsed as long long first, so text outside int's range, e.g. "3000000000", gives the
    // fallback instead of wrapping.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(*value);
}

long long GLineEdit::get_parsed_long(long long fallback) const { return read_decimal(text()).value_or(fallback); }

double GLineEdit::get_parsed_double(double fallback) const {
    bool ok = false;
    const double value = text().trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

}  // namespace vx::qt
