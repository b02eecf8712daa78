/*
 * Keeps the bound by the time passed in: note() starts a new second once 1000 ms have passed since
 * the last one began, first writing the count left from the old one, then writes or counts the
 * line. always() and flush() skip the bound. Every written line goes through write(), which cuts
 * it, keeps it in the window and hands it to the sink.
 */
#include "chatserver/ServerLog.h"

#include "chatserver/MemberName.h"

#include <cstdio>
#include <utility>

namespace vx::test {

ServerLog::ServerLog(int linesPerSecond, Sink sink) : linesPerSecond(linesPerSecond), sink(std::move(sink)) {
    if (!this->sink) {
        this->sink = [](const QString& line) { std::fprintf(stderr, "chatserver: %s\n", qPrintable(line)); };
    }
}

qint64 ServerLog::note(const QString& line, qint64 nowMs) {
    if (nowMs - secondStartMs >= 1000) {
        flush();
        secondStartMs = nowMs;
        secondLines = 0;
    }
    if (secondLines < linesPerSecond) {
        ++secondLines;
        write(line);
        return -1;
    }
    // Only the first line counted in a second returns a delay. A second begun at 5000 with the
    // line at 5300 gives 700, so the caller plans one flush. Later lines return -1.
    return unwritten++ == 0 ? secondStartMs + 1000 - nowMs : -1;
}

void ServerLog::always(const QString& line) { write(line); }

void ServerLog::flush() {
    if (unwritten == 0) {
        return;
    }
    write(QStringLiteral("%1 more lines in the last second not written: at most %2 are written a second")
              .arg(QString::number(unwritten), QString::number(linesPerSecond)));
    unwritten = 0;
}

void ServerLog::write(const QString& line) {
    const QString cut = member_name::cut(line, lineMax);
    written.append(cut);
    writtenBytes += cut.size() * 2;
    // One line is appended per call, so taking the first one keeps the window at `kept` lines and
    // the byte count in step with it.
    if (written.size() > kept) {
        writtenBytes -= written.takeFirst().size() * 2;
    }
    sink(cut);
}

}  // namespace vx::test
