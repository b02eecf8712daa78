#include "vx/qt/components/GPanelLogView.h"

#include "vx/qt/GThemes.h"
#include "vx/qt/guitools/GGui.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFont>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <iterator>

namespace vx::qt {

namespace {

// A drain appends lines in chunks and gives the event loop back after this
// long, so a flood of lines never freezes the window.
constexpr qint64 drainSliceMs = 5;
constexpr std::size_t drainChunk = 128;

/// The start of the UTF-8 text, decoded: all of it, or, of a longer text, a
/// part of whole characters with more than `maxUnits` UTF-16 units. The view
/// shows no more of a line, and a line queued from another thread holds no
/// more.
QString shown_part(const char* text, int maxUnits) {
    // A UTF-16 unit takes at most three bytes, and a cut backs off at most
    // three bytes (continuation bytes) to the start of a character.
    const std::size_t maxBytes = 3 * (static_cast<std::size_t>(maxUnits) + 2);
    std::size_t length = qstrnlen(text, maxBytes + 1);
    if (length > maxBytes) {
        length = maxBytes;
        const std::size_t backedOff = length - 3;
        while (length > backedOff && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

}  // namespace

GPanelLogView::GPanelLogView() : GPanel(GLAYOUT::VBOX) {
    setObjectName(QStringLiteral("panLog"));
    set_growable(true);
    setMinimumHeight(50);
    set_margins(0);
    logView = new GLogView();
    add_widget(logView);
    vx::qt::set_growable(logView);
    logView->setFont(themes::get_mono_font());
    vx::log::add_log_appender(this);
}

GPanelLogView::~GPanelLogView() { remove_appender(); }

void GPanelLogView::log_string(unsigned int counter, vx::log::LOG_LEVEL level, const char* text) {
    if (level > logConfig.logLevel) {
        return;
    }
    QString line = vx::log::qs_trailler(counter, level, logConfig.logControl).trimmed();
    if (!line.isEmpty()) {
        line += QLatin1Char(' ');
    }
    line += shown_part(text != nullptr ? text : "nullptr", GLogView::lineShownMax);

    if (QThread::currentThread() == thread()) {
        bool waiting = !backlog.empty();
        if (!waiting) {
            std::lock_guard<std::mutex> lock(queueMutex);
            waiting = !queued.empty();
        }
        // Behind lines of other threads that are not shown yet it waits its
        // turn, so the view keeps the log's order.
        if (!waiting) {
            logView->append_line(line, static_cast<int>(level));
            return;
        }
    }
    queue_line(LogLine{std::move(line), static_cast<int>(level)});
}

void GPanelLogView::set_enabled(bool on) {
    LogAppender::set_enabled(on);
    setVisible(on);
}

void GPanelLogView::set_font_size(int points) {
    vx::log::LogConfig config = get_log_config();
    config.fontSize = static_cast<unsigned int>(points);
    set_log_config(config);
    QFont font = themes::get_mono_font();
    font.setPointSize(points);
    logView->setFont(font);
}

int GPanelLogView::get_font_size() const { return static_cast<int>(get_log_config().fontSize); }

void GPanelLogView::set_auto_scroll_left(bool on) { logView->set_auto_scroll_left(on); }

bool GPanelLogView::is_auto_scroll_left() const { return logView != nullptr && logView->is_auto_scroll_left(); }

void GPanelLogView::adapt_to_settings(unsigned int theme) { logView->adapt_to_settings(theme); }

void GPanelLogView::clear() { logView->setText(QString()); }

void GPanelLogView::copy_to_clipboard() { vx::qt::copy_to_clipboard(logView->toPlainText()); }

void GPanelLogView::remove_appender() { vx::log::remove_log_appender(this); }

void GPanelLogView::queue_line(LogLine line) {
    std::lock_guard<std::mutex> lock(queueMutex);
    queued.push_back(std::move(line));
    post_drain_locked();
}

void GPanelLogView::schedule_drain() {
    std::lock_guard<std::mutex> lock(queueMutex);
    post_drain_locked();
}

void GPanelLogView::post_drain_locked() {
    if (!drainScheduled) {
        drainScheduled = true;
        // Posted with the panel as context: Qt drops it with the panel.
        QMetaObject::invokeMethod(this, &GPanelLogView::drain, Qt::QueuedConnection);
    }
}

void GPanelLogView::drain() {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        backlog.insert(backlog.end(), std::make_move_iterator(queued.begin()), std::make_move_iterator(queued.end()));
        queued.clear();
        drainScheduled = false;
    }
    // Lines the view would drop again at once are not appended at all.
    const auto limit = static_cast<std::size_t>(GLogView::max_lines());
    if (backlog.size() > limit) {
        backlog.erase(backlog.begin(), backlog.end() - static_cast<std::ptrdiff_t>(limit));
    }
    QElapsedTimer slice;
    slice.start();
    std::size_t done = 0;
    while (done < backlog.size() && (done == 0 || slice.elapsed() < drainSliceMs)) {
        const std::size_t count = std::min(drainChunk, backlog.size() - done);
        logView->append_lines(backlog.data() + done, backlog.data() + done + count);
        done += count;
    }
    backlog.erase(backlog.begin(), backlog.begin() + static_cast<std::ptrdiff_t>(done));
    if (!backlog.empty()) {
        schedule_drain();
    }
}

}  // namespace vx::qt
