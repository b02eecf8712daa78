#pragma once
// The test chat server's log: lines on standard error, the newest kept for
// tests. At most linesPerSecond lines are written in a second (a second
// begins with the first line after the last one ended); the rest of it is
// counted, and one line tells the count once it is over, so a flood of
// refusals cannot flood the log. A line that must be read whatever the
// flood (one that drops a member for its silence) is always written. Each
// line is cut to lineMax characters, and the newest kept ones are kept.
// Whatever a peer chose that a line shows is quoted by the caller
// (member_name::quoted()).

#include <QString>
#include <QStringList>

#include <functional>

namespace vx::test {

class ServerLog {
public:
    /// How many lines lines() keeps, the newest, and the most characters of
    /// each ("…" ends a longer one).
    static constexpr int kept = 1000;
    static constexpr int lineMax = 1000;
    /// The most lines written in a second, unless told.
    static constexpr int linesPerSecondDefault = 100;

    /// Where a line goes once written; standard error, after "chatserver: ",
    /// when empty.
    using Sink = std::function<void(const QString&)>;

    explicit ServerLog(int linesPerSecond, Sink sink = {});

    /// Takes effect with the next line.
    void set_lines_per_second(int bound) { linesPerSecond = bound; }

    /// Writes `line`, or counts it when the second is full. Returns in how
    /// many milliseconds flush() has a count to write, -1 when it has none
    /// newly.
    qint64 note(const QString& line, qint64 nowMs);
    /// Writes `line` whatever the bound, and counts it against nothing.
    void always(const QString& line);
    /// Writes the line that counts the lines not written, if any were not.
    void flush();

    /// The newest `kept` lines written, in order.
    const QStringList& lines() const { return written; }
    /// What lines() holds, in bytes (two a character).
    qint64 bytes() const { return writtenBytes; }

private:
    void write(const QString& line);

    int linesPerSecond;
    Sink sink;
    QStringList written;
    qint64 writtenBytes = 0;
    /// The second of the bound: when it began, the lines written in it, and
    /// the lines not written.
    qint64 secondStartMs = 0;
    int secondLines = 0;
    int unwritten = 0;
};

}  // namespace vx::test
