#pragma once
// The on-screen log: a panel holding one GLogView that is also a log
// appender. It shows every line up to its own level, with the prefix columns
// of its own configuration, in the order the log wrote them.
//
// Lines written on the GUI thread go into the view at once. Lines from other
// threads wait in a queue that the GUI thread empties from its event loop, in
// slices short enough to keep the window responsive; a panel that is
// destroyed first drops what is still queued for it.
//
// The configuration is read by the log under its lock while other threads
// write lines: change it through set_log_config (never from a log_string).

#include "vx/log/GLog.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GLogView.h"

#include <mutex>
#include <vector>

namespace vx::qt {

class GPanelLogView : public GPanel, public vx::log::LogAppender {
    Q_OBJECT

public:
    /// Registers the panel with the log, disabled; its window enables it.
    GPanelLogView();
    /// Takes the panel out of the log first, so no line reaches it afterwards.
    ~GPanelLogView() override;

    /// Called by the log, under its lock, in the writing thread.
    void log_string(unsigned int counter, vx::log::LOG_LEVEL level, const char* text) override;
    /// Sets the enable bit and shows or hides the panel.
    void set_enabled(bool on) override;

    void set_font_size(int points);
    int get_font_size() const;
    /// The view's flag; the configuration's autoScrollHorz stays as it is.
    void set_auto_scroll_left(bool on);
    bool is_auto_scroll_left() const;
    void adapt_to_settings(unsigned int theme);
    void clear();
    void copy_to_clipboard();
    void remove_appender();

    GLogView* logView = nullptr;

private:
    void queue_line(LogLine line);
    /// GUI thread: appends what waits, for at most one time slice.
    void drain();
    void schedule_drain();
    void post_drain_locked();  // with queueMutex held

    std::mutex queueMutex;
    std::vector<LogLine> queued;   // guarded by queueMutex
    bool drainScheduled = false;   // guarded by queueMutex
    std::vector<LogLine> backlog;  // GUI thread: taken from the queue, not shown yet
};

}  // namespace vx::qt
