/*
 * A read-only plain-text view that shows log lines, each one a block with its background and text
 * colour taken from the level and the current theme. Batches of lines arrive through append_lines.
 * That function first drops enough old lines in an edit of their own, then appends the batch in
 * one edit, then moves the cursor to the end and restores the horizontal scroll. The theme is
 * stored by adapt_to_settings and read at each append, so lines already shown keep their colours.
 */
#include "vx/qt/components/GLogView.h"

#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/guitools/ShownLine.h"

#include <QBrush>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace vx::qt {

namespace {

// With Qt's factor, 150 is half again as bright, and 200 for darker is half as bright.
QColor lighter(Qt::GlobalColor colour, int factor) { return QColor(colour).lighter(factor); }
QColor darker(Qt::GlobalColor colour, int factor) { return QColor(colour).darker(factor); }

const QColor greenBackground(QStringLiteral("#192819"));

// A document without text still holds one empty block: the first line fills
// it instead of following it.
bool is_blank(const QTextDocument* doc) { return doc->blockCount() == 1 && doc->firstBlock().length() == 1; }

}  // namespace

// Each table is indexed by the level after append_lines clamps it to 0..4.
const LevelColours bgNormal = {lighter(Qt::red, 150), lighter(Qt::yellow, 180), lighter(Qt::green, 180),
                               lighter(Qt::lightGray, 120), lighter(Qt::lightGray, 120)};
const LevelColours fgNormal = {QColor(Qt::black), QColor(Qt::black), QColor(Qt::black), QColor(Qt::black),
                               darker(Qt::blue, 200)};
const LevelColours bgDark = {darker(Qt::red, 200), QColor(Qt::black), QColor(Qt::black), QColor(Qt::black),
                             QColor(Qt::black)};
const LevelColours fgDark = {QColor(Qt::white), QColor(Qt::yellow), lighter(Qt::green, 150),
                             QColor(Qt::lightGray), darker(Qt::yellow, 200)};
const LevelColours bgGreen = {lighter(Qt::red, 150), greenBackground, greenBackground, greenBackground,
                              greenBackground};
const LevelColours fgGreen = {QColor(Qt::black), QColor(Qt::black), darker(Qt::yellow, 200), QColor(200, 200, 200),
                              darker(Qt::yellow, 200)};

namespace {

struct ThemeColours {
    const LevelColours* bg;
    const LevelColours* fg;
};

// Null tables for a theme number outside 0..2.
ThemeColours colours_of(unsigned int theme) {
    // The tables are static, so the pointers returned stay valid.
    switch (theme) {
    case 0:
        return {&bgNormal, &fgNormal};
    case 1:
        return {&bgDark, &fgDark};
    case 2:
        return {&bgGreen, &fgGreen};
    default:
        return {nullptr, nullptr};
    }
}

}  // namespace

GLogView::GLogView() : GPlainTextEdit(QString()) {
    // Without wrapping, a long line keeps one visual line and scrolls sideways instead.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setReadOnly(true);
    // Without undo the document keeps no history of the appended text.
    document()->setUndoRedoEnabled(false);
    // This is read once, here; drop_oldest_for reads it back from the document.
    document()->setMaximumBlockCount(max_lines());
    if (vx::os::is_sandboxed()) {
        setTextInteractionFlags(Qt::NoTextInteraction);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
}

GLogView::~GLogView() = default;

int GLogView::max_lines() { return vx::os::is_sandboxed() ? 3000 : 20000; }

void GLogView::append_line(const QString& text, int level) {
    // A one-line range: &line + 1 is the end pointer of a single element.
    const LogLine line{text, level};
    append_lines(&line, &line + 1);
}

void GLogView::append_lines(const LogLine* first, const LogLine* last) {
    if (first == last) {
        return;
    }
    QTextDocument* doc = document();
    QScrollBar* horizontal = horizontalScrollBar();
    // The position is saved before the edit because moving the cursor below can scroll sideways.
    const int scrolledTo = horizontal->value();
    // Trimming comes first, in an edit of its own, so the append edit only touches the end of the
    // document.
    drop_oldest_for(static_cast<int>(last - first));

    const ThemeColours colours = colours_of(theme);
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // One edit: the document lays the new lines out once.
    cursor.beginEditBlock();
    for (const LogLine* line = first; line != last; ++line) {
        // Example: level 7 becomes 4 and -1 becomes 0, so indexing the five-entry tables stays in
        // range.
        const int level = qBound(0, line->level, 4);
        QTextCharFormat charFormat;
        // An unknown theme gives null tables and falls back to white text on a black background.
        charFormat.setForeground(QBrush(colours.fg != nullptr ? (*colours.fg)[level] : QColor(Qt::white)));
        QTextBlockFormat blockFormat;
        blockFormat.setBackground(QBrush(colours.bg != nullptr ? (*colours.bg)[level] : QColor(Qt::black)));

        // The empty block of a blank document is reused, so the log does not start with an empty
        // line.
        if (is_blank(doc)) {
            cursor.setBlockFormat(blockFormat);
        } else {
            cursor.insertBlock(blockFormat);
        }
        // Only the shortened line enters the document, so the document never holds a line longer
        // than lineShownMax units.
        cursor.insertText(shown_line(line->text, lineShownMax), charFormat);
    }
    cursor.endEditBlock();

    setTextCursor(cursor);
    // With auto-scroll-left the view returns to the left edge. Without it, the saved position
    // stays even if the cursor move scrolled.
    horizontal->setValue(autoScrollLeft ? 0 : scrolledTo);
}

// The document would drop its oldest lines itself, but in the same edit as
// the new ones, which makes it lay out every line in between again. Dropped
// in an edit of their own, only the start of the document changes.
void GLogView::drop_oldest_for(int incoming) {
    QTextDocument* doc = document();
    const int limit = doc->maximumBlockCount();
    // Example: limit 20000, 19999 blocks, 3 incoming gives excess 2. A blank document counts as 0
    // blocks, because its empty block is reused.
    const int excess = (is_blank(doc) ? 0 : doc->blockCount()) + incoming - limit;
    if (limit <= 0 || excess <= 0) {
        return;
    }
    // When every present line would go, clearing is one step and needs no formats kept.
    if (excess >= doc->blockCount()) {
        doc->clear();
        return;
    }
    // Moving block by block would lay out every block it passes.
    QTextCursor cursor(doc);
    // The anchor stays at position 0, so the selection runs from the start to the start of block
    // `excess`: for excess 2, blocks 0 and 1 with their separators.
    cursor.setPosition(doc->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    // The surviving first line keeps its own colours.
    const QTextBlockFormat blockFormat = cursor.blockFormat();
    const QTextCharFormat charFormat = cursor.blockCharFormat();
    cursor.removeSelectedText();
    // The formats were read at the start of the surviving block and are written back after the
    // removal.
    cursor.setBlockFormat(blockFormat);
    cursor.setBlockCharFormat(charFormat);
}

void GLogView::adapt_to_settings(unsigned int newTheme) {
    theme = newTheme;
    const ThemeColours colours = colours_of(theme);
    // The widget background is the debug-level line background of the theme, or of the normal
    // theme for an unknown number.
    set_background(this, (colours.bg != nullptr ? *colours.bg : bgNormal)[vx::log::LEVEL_DEBUG]);
}

void GLogView::mouseDoubleClickEvent(QMouseEvent* e) {
    // The base handler is not called, so a double click selects nothing.
    vx::pp("GLogView::mouseDoubleClickEvent, e:$", event::mouse::to_string(e));
}

}  // namespace vx::qt
