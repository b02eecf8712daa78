#pragma once
// A plain-text editor that reports its Qt signals through listeners.

#include "vx/listener/Listener.h"
#include "vx/qt/components/RectUpdate.h"
#include "vx/qt/inline/ColorSetter.h"
#include "vx/qt/inline/StringSetter.h"

#include <QPlainTextEdit>
#include <QString>

namespace vx::qt {

class GPlainTextEdit : public QPlainTextEdit, public StringSetter<GPlainTextEdit>, public ColorSetter {
    Q_OBJECT

public:
    explicit GPlainTextEdit(const QString& text = QString());
    ~GPlainTextEdit() override;

    /// Replaces the whole text, as setText does on Qt's other text widgets
    /// (and as the text setter expects).
    void setText(const QString& text);

    vx::Listener<vx::NO_PAYLOAD> listener_text_changed;
    vx::Listener<vx::NO_PAYLOAD> listener_selection_changed;
    vx::Listener<vx::NO_PAYLOAD> listener_cursor_position_changed;
    vx::Listener<bool> listener_copy_available;
    vx::Listener<bool> listener_undo_available;
    vx::Listener<bool> listener_redo_available;
    vx::Listener<bool> listener_modification_changed;
    vx::Listener<int> listener_block_count_changed;
    vx::Listener<RectUpdate> listener_update_request;
};

}  // namespace vx::qt
