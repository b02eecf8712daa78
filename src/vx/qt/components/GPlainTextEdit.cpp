/*
 * Connects each QPlainTextEdit signal named in the constructor to its own listener, passing the
 * signal's argument on as the payload, and maps setText onto setPlainText.
 */
#include "vx/qt/components/GPlainTextEdit.h"

namespace vx::qt {

GPlainTextEdit::GPlainTextEdit(const QString& text) : QPlainTextEdit(text) {
    // Both setter bases act through the widget pointer they hold, so both are pointed at this edit
    // before anything can call them.
    StringSetter<GPlainTextEdit>::widget = this;
    ColorSetter::widget = this;
    // Every connection uses this edit as context, so Qt drops it when the edit is destroyed;
    // signals without an argument fire with an empty payload.
    connect(this, &QPlainTextEdit::textChanged, this,
            [this]() { listener_text_changed.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QPlainTextEdit::selectionChanged, this,
            [this]() { listener_selection_changed.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            [this]() { listener_cursor_position_changed.fire_event({}, FIRE_EVENT::DIRECT); });
    connect(this, &QPlainTextEdit::copyAvailable, this,
            [this](bool yes) { listener_copy_available.fire_event(yes, FIRE_EVENT::DIRECT); });
    connect(this, &QPlainTextEdit::undoAvailable, this,
            [this](bool yes) { listener_undo_available.fire_event(yes, FIRE_EVENT::DIRECT); });
    connect(this, &QPlainTextEdit::redoAvailable, this,
            [this](bool yes) { listener_redo_available.fire_event(yes, FIRE_EVENT::DIRECT); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        // The signal's two arguments are packed into one RectUpdate, since a listener carries a
        // single payload.
        listener_update_request.fire_event(RectUpdate{rect, dy}, FIRE_EVENT::DIRECT);
    });
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this](int count) { listener_block_count_changed.fire_event(count, FIRE_EVENT::DIRECT); });
    connect(this, &QPlainTextEdit::modificationChanged, this,
            [this](bool changed) { listener_modification_changed.fire_event(changed, FIRE_EVENT::DIRECT); });
}

GPlainTextEdit::~GPlainTextEdit() = default;

void GPlainTextEdit::setText(const QString& text) { setPlainText(text); }

}  // namespace vx::qt
