#pragma once
// The read-only view of the on-screen log: one line per log line, coloured by
// level and theme, at most a fixed number of lines (the oldest go first), each
// of bounded length.

#include "vx/qt/components/GPlainTextEdit.h"

#include <QColor>
#include <QMouseEvent>
#include <QString>

#include <array>

namespace vx::qt {

/// Line colours per log level (0 error .. 4 trace): background and text of
/// the normal, dark and green themes.
using LevelColours = std::array<QColor, 5>;
extern const LevelColours bgNormal;
extern const LevelColours fgNormal;
extern const LevelColours bgDark;
extern const LevelColours fgDark;
extern const LevelColours bgGreen;
extern const LevelColours fgGreen;

/// One finished line and its log level.
struct LogLine {
    QString text;
    int level = 0;
};

class GLogView : public GPlainTextEdit {
    Q_OBJECT

public:
    GLogView();
    ~GLogView() override;

    /// Lines kept: 20000, or 3000 on a sandboxed system.
    static int max_lines();
    /// A line shows at most this many UTF-16 units, on one line (shown_line:
    /// line breaks as "↵", a longer line cut with "…"), so that laying out
    /// and painting it costs no more for a long line than for a short one.
    /// The log's other appenders get the whole line.
    static constexpr int lineShownMax = 1000;

    void append_line(const QString& text, int level);
    /// Appends [first, last) in one edit and scrolls once at the end.
    void append_lines(const LogLine* first, const LogLine* last);
    /// Stores the theme for the next lines and paints the background.
    void adapt_to_settings(unsigned int theme);
    void set_auto_scroll_left(bool on) { autoScrollLeft = on; }
    bool is_auto_scroll_left() const { return autoScrollLeft; }

    unsigned int theme = 0;
    bool autoScrollLeft = false;

protected:
    /// Writes a debug line and skips the word selection.
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    /// Removes the oldest lines so that `incoming` more fit the limit.
    void drop_oldest_for(int incoming);
};

}  // namespace vx::qt
