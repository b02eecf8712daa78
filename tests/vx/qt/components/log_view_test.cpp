/*
 * Tests for GPanelLogView and its GLogView. A fixture builds a shown panel, enables it at trace
 * level with no prefix columns and turns the console logger off. Each test writes through the
 * process log (pp_*, log_string) and reads back the view's plain text and block formats. Lines
 * written from worker threads reach the widget only later, on the GUI thread, so those tests poll
 * with wait_until. Other tests cover filtering, prefixes, colours per theme, the line limit,
 * cutting of long lines and removal from the log when a panel is destroyed.
 */
#include "vx/qt/components/GPanelLogView.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/log/pp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/GThemes.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vx::log;
using vx::qt::GLogView;
using vx::qt::GPanelLogView;
using vx::qt::LogLine;
using vx::test::is_registered;

namespace {

/// Writes `count` info lines "<tag> <i>" from a new thread and waits for it.
void write_from_worker(const std::string& tag, int count) {
    // The lambda captures tag and count by reference, which holds only because the thread is
    // joined before the function returns.
    std::thread worker([&]() {
        for (int i = 0; i < count; ++i) {
            log_string(LEVEL_INFO, tag + " " + std::to_string(i));
        }
    });
    // Once joined, every line is in the log, but the panel may show them only after the GUI thread
    // has drained its queue.
    worker.join();
}

class LogPanelTest : public vx::test::LoggedTest {
protected:
    void SetUp() override {
        // The console would only slow the floods down.
        consoleLogger.set_enabled(false);
        // A new panel is disabled (see the first test), so the set_columns call below is what
        // enables it.
        panel = std::make_unique<GPanelLogView>();
        panel->resize(400, 200);
        panel->show();
        // At trace level with no columns, every level reaches the panel and each line shows only
        // its text.
        set_columns(LEVEL_TRACE, 0);
    }

    void TearDown() override {
        // Destroying the panel takes it out of the log, so later writes in the test process reach
        // no freed widget.
        panel.reset();
        consoleLogger.set_enabled(true);
    }

    /// Enables the panel with this level and these prefix columns.
    void set_columns(unsigned int level, unsigned int control) {
        // Read, change, write back: this keeps the other config fields, such as digits, fontSize
        // and autoScrollHorz.
        LogConfig config = panel->get_log_config();
        config.logLevel = level;
        // CONTROL_ENABLED is always ORed in, because without it the log does not call the panel at
        // all.
        config.logControl = control | CONTROL_ENABLED;
        panel->set_log_config(config);
    }

    QStringList shown() const {
        const QString text = panel->logView->toPlainText();
        // An empty text gives an empty list rather than one empty string, so a cleared view equals
        // QStringList().
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    QTextBlock last_block() const { return panel->logView->document()->lastBlock(); }

    std::unique_ptr<GPanelLogView> panel;
};

TEST_F(LogPanelTest, ConstructionRegistersADisabledGrowingPanel) {
    GPanelLogView fresh;
    EXPECT_TRUE(is_registered(&fresh));
    const LogConfig config = fresh.get_log_config();
    EXPECT_EQ(config.digits, 6u);
    EXPECT_EQ(config.logLevel, 3u);
    EXPECT_EQ(config.logControl.get(), 0u);
    EXPECT_EQ(config.fontSize, 10u);
    EXPECT_FALSE(config.autoScrollHorz);
    EXPECT_EQ(fresh.objectName(), "panLog");
    EXPECT_EQ(fresh.minimumHeight(), 50);
    EXPECT_EQ(fresh.get_margins(), QMargins());
    EXPECT_TRUE(fresh.sizePolicy().expandingDirections().testFlag(Qt::Horizontal));
    EXPECT_TRUE(fresh.sizePolicy().expandingDirections().testFlag(Qt::Vertical));
    EXPECT_TRUE(fresh.logView->sizePolicy().expandingDirections().testFlag(Qt::Vertical));
    EXPECT_TRUE(fresh.logView->isReadOnly());
    EXPECT_EQ(fresh.logView->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The block limit is the line limit; KeepsTheNewestLinesUpToTheLimit reads it as
    // GLogView::max_lines().
    EXPECT_EQ(fresh.logView->document()->maximumBlockCount(), 20000);

    // Disabled, the log does not call it.
    vx::pp_info("not for a disabled panel");
    // fresh stays empty, while the fixture's enabled panel does receive this line.
    EXPECT_TRUE(fresh.logView->toPlainText().isEmpty());
}

TEST_F(LogPanelTest, FirstLineGoesIntoTheFirstBlockAlsoAfterClear) {
    vx::pp_info("one");
    EXPECT_EQ(panel->logView->document()->blockCount(), 1);
    EXPECT_EQ(shown(), QStringList{"one"});
    vx::pp_info("two");
    EXPECT_EQ(shown(), (QStringList{"one", "two"}));

    // After clear() the document still holds one empty block, and the next line must fill it
    // instead of leaving a blank line above.
    panel->clear();
    EXPECT_TRUE(panel->logView->toPlainText().isEmpty());
    vx::pp_info("three");
    EXPECT_EQ(panel->logView->document()->blockCount(), 1);
    EXPECT_EQ(shown(), QStringList{"three"});
}

TEST_F(LogPanelTest, FiltersByItsOwnLevel) {
    struct Case {
        unsigned int level;
        QStringList shown;
    };
    const Case cases[] = {
        {LEVEL_ERROR, {"e"}},
        {LEVEL_INFO, {"e", "w", "i"}},
        {LEVEL_TRACE, {"e", "w", "i", "d", "t"}},
    };
    for (const Case& c : cases) {
        panel->clear();
        // The view is cleared before the level changes, so each case counts only its own five
        // lines.
        set_columns(c.level, 0);
        vx::pp_error("e");
        vx::pp_warn("w");
        vx::pp_info("i");
        vx::pp("d");
        vx::pp_trace("t");
        EXPECT_EQ(shown(), c.shown) << c.level;
    }
    // The process-wide level is the log's, not the panel's.
    EXPECT_EQ(get_log_level(), LEVEL_TRACE);
}

TEST_F(LogPanelTest, PrefixIsTrimmedAndSeparatedByOneBlank) {
    // This is written while no prefix column is on, and a null text shows as "nullptr".
    log_string(LEVEL_WARN, nullptr);
    set_columns(LEVEL_TRACE, CONTROL_LEVEL);
    vx::pp_warn("tagged");
    set_columns(LEVEL_TRACE, CONTROL_NUMBER | CONTROL_LEVEL);
    vx::pp_info("numbered");
    // The counter comes from the captured log so the six-digit prefix can be rebuilt; for example,
    // counter 42 gives "[000042]".
    const unsigned int counter = log.lines().back().counter;

    char number[16];
    std::snprintf(number, sizeof number, "[%06u]", counter);
    EXPECT_EQ(shown(), (QStringList{"nullptr", "[WRN] tagged", QString(number) + " [INF] numbered"}));
}

TEST_F(LogPanelTest, LinesAreColouredByLevelAndTheViewsTheme) {
    struct Case {
        unsigned int theme;
        LOG_LEVEL level;
        QColor background, text;
    };
    // The theme index selects both colours. Index 7 has no entry of its own and gives black on
    // white for an error line.
    const Case cases[] = {
        {0, LEVEL_ERROR, QColor(Qt::red).lighter(150), Qt::black},
        {0, LEVEL_TRACE, QColor(Qt::lightGray).lighter(120), QColor(Qt::blue).darker(200)},
        {1, LEVEL_ERROR, QColor(Qt::red).darker(200), Qt::white},
        {1, LEVEL_INFO, Qt::black, QColor(Qt::green).lighter(150)},
        {2, LEVEL_WARN, QColor("#192819"), Qt::black},
        {2, LEVEL_DEBUG, QColor("#192819"), QColor(200, 200, 200)},
        {7, LEVEL_ERROR, Qt::black, Qt::white},
    };
    for (const Case& c : cases) {
        panel->adapt_to_settings(c.theme);
        log_string(c.level, "line");
        const QTextBlock block = last_block();
        // The background sits on the block format and the text colour on the first fragment's char
        // format.
        EXPECT_EQ(block.blockFormat().background().color(), c.background) << c.theme << "/" << c.level;
        EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), c.text) << c.theme << "/" << c.level;
    }
}

TEST_F(LogPanelTest, ThemeChangePaintsTheViewAndLeavesOlderLinesAlone) {
    vx::pp_error("before");
    // Blocks already written keep their format; only new lines and the view's Base palette follow
    // the theme.
    panel->adapt_to_settings(1);
    EXPECT_EQ(panel->logView->palette().color(QPalette::Base), QColor(Qt::black));
    vx::pp_error("after");

    const QTextBlock first = panel->logView->document()->firstBlock();
    EXPECT_EQ(first.blockFormat().background().color(), QColor(Qt::red).lighter(150));
    EXPECT_EQ(last_block().blockFormat().background().color(), QColor(Qt::red).darker(200));
    EXPECT_EQ(last_block().begin().fragment().charFormat().foreground().color(), QColor(Qt::white));

    panel->adapt_to_settings(2);
    EXPECT_EQ(panel->logView->palette().color(QPalette::Base), QColor("#192819"));
    // Index 9 gives theme 0's trace background as the Base colour.
    panel->adapt_to_settings(9);
    EXPECT_EQ(panel->logView->palette().color(QPalette::Base), QColor(Qt::lightGray).lighter(120));
}

TEST_F(LogPanelTest, WorkerLinesArriveInOrderOnTheGuiThread) {
    set_columns(LEVEL_TRACE, CONTROL_LEVEL);
    write_from_worker("worker", 3000);
    // Nothing touches the widget outside the GUI thread.
    EXPECT_TRUE(shown().isEmpty());
    // A GUI line written meanwhile waits behind them.
    vx::pp_info("gui");
    // Polling lets the event loop run, so 3000 worker lines plus one GUI line arrive.
    ASSERT_TRUE(vx::test::wait_until([&]() { return shown().size() == 3001; }));

    const QStringList lines = shown();
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(lines[i], QString("[INF] worker %1").arg(i));
    }
    EXPECT_EQ(lines.last(), "[INF] gui");
    // The last block, an info line, has the info background of the panel's initial theme.
    EXPECT_EQ(last_block().blockFormat().background().color(), QColor(Qt::green).lighter(180));

    // Once the queue is empty, GUI lines go in at once again.
    vx::pp_info("direct");
    // With the queue empty, the line shows without any event processing.
    EXPECT_EQ(shown().last(), "[INF] direct");
}

TEST_F(LogPanelTest, KeepsTheNewestLinesUpToTheLimit) {
    const int limit = GLogView::max_lines();
    std::vector<LogLine> lines;
    for (int i = 0; i <= limit; ++i) {
        lines.push_back(LogLine{QString::number(i), LEVEL_INFO});
    }
    panel->logView->append_lines(lines.data(), lines.data() + lines.size());
    // The oldest line "0" was dropped; each further line pushes out one more, as "next" does with
    // "1".
    EXPECT_EQ(panel->logView->document()->blockCount(), limit);
    EXPECT_EQ(panel->logView->document()->firstBlock().text(), "1");
    panel->logView->append_line("next", LEVEL_INFO);
    EXPECT_EQ(panel->logView->document()->firstBlock().text(), "2");

    // Dropping the oldest lines leaves the colours of those that stay.
    GLogView small;
    // A limit of three makes the dropping visible with only four lines.
    small.document()->setMaximumBlockCount(3);
    const std::vector<LogLine> mixed = {{"e", LEVEL_ERROR}, {"w", LEVEL_WARN}, {"i", LEVEL_INFO}, {"t", LEVEL_TRACE}};
    small.append_lines(mixed.data(), mixed.data() + 2);
    small.append_lines(mixed.data() + 2, mixed.data() + 4);
    // Two batches of two: "e" is dropped when "t" arrives, and the first kept block keeps its warn
    // colours.
    EXPECT_EQ(small.toPlainText(), "w\ni\nt");
    const QTextBlock kept = small.document()->firstBlock();
    EXPECT_EQ(kept.blockFormat().background().color(), vx::qt::bgNormal[LEVEL_WARN]);
    EXPECT_EQ(kept.begin().fragment().charFormat().foreground().color(), vx::qt::fgNormal[LEVEL_WARN]);
    small.append_lines(mixed.data(), mixed.data() + 4);
    // A batch of four into a limit of three keeps only its last three lines, the same w, i and t.
    EXPECT_EQ(small.toPlainText(), "w\ni\nt");

    // A flood from a worker ends with the newest lines, in order.
    panel->clear();
    write_from_worker("flood", limit + 5000);
    ASSERT_TRUE(vx::test::wait_until([&]() { return last_block().text() == QString("flood %1").arg(limit + 4999); }));
    const QStringList shownLines = shown();
    ASSERT_EQ(shownLines.size(), limit);
    EXPECT_EQ(shownLines.first(), "flood 5000");
}

TEST_F(LogPanelTest, ALongLineIsShownCutOnOneLine) {
    const int max = GLogView::lineShownMax;
    const std::string smile = "\xF0\x9F\x98\x80";  // four UTF-8 bytes, two UTF-16 units
    const auto repeated = [](const std::string& unit, std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) {
            text += unit;
        }
        return text;
    };
    struct Case {
        std::string text;
        QString shown;
    };
    // A line longer than max UTF-16 units becomes max - 1 units plus an ellipsis; for example, max
    // + 1 "x" gives max - 1 "x" and "…". Line breaks, with \r\n counted as one, show as U+21B5. A
    // two-unit character is never split, so only (max - 1) / 2 smileys fit.
    const Case cases[] = {
        {"short", "short"},
        {std::string(max, 'x'), QString(max, QLatin1Char('x'))},
        {std::string(max + 1, 'x'), QString(max - 1, QLatin1Char('x')) + u'\u2026'},
        {std::string(2000000, 'x'), QString(max - 1, QLatin1Char('x')) + u'\u2026'},
        // Cut inside the UTF-8 text and again for the view, neither inside a character.
        {repeated("\xE2\x82\xAC", 2000000), QString(max - 1, QChar(0x20AC)) + u'\u2026'},
        {repeated(smile, 2000000), QString::fromUtf8(smile).repeated((max - 1) / 2) + u'\u2026'},
        {"a\nb\r\nc", "a\u21B5b\u21B5c"},
        {repeated("line\n", 2000000), QString("line\u21B5").repeated(max / 5).left(max - 1) + u'\u2026'},
    };
    for (const Case& c : cases) {
        panel->clear();
        vx::pp_info(c.text);
        // Even a cut text with line breaks in it stays a single block.
        EXPECT_EQ(panel->logView->document()->blockCount(), 1) << c.text.substr(0, 20);
        const QString shown = last_block().text();
        EXPECT_TRUE(shown == c.shown) << c.text.substr(0, 20) << " shows " << shown.left(20).toStdString() << " ("
                                      << shown.size() << " units)";
    }

    // From a worker thread, and into the view by another caller, the same.
    panel->clear();
    // This takes the worker path: one line of 2,000,000 "w" followed by " 0".
    write_from_worker(std::string(2000000, 'w'), 1);
    ASSERT_TRUE(vx::test::wait_until([&]() { return !last_block().text().isEmpty(); }));
    EXPECT_TRUE(last_block().text() == QString(max - 1, QLatin1Char('w')) + u'\u2026');
    // append_line called directly on the view also cuts the line.
    panel->logView->append_line(QString(2000000, QLatin1Char('v')), LEVEL_INFO);
    EXPECT_TRUE(last_block().text() == QString(max - 1, QLatin1Char('v')) + u'\u2026');

    // The log itself keeps the whole line.
    EXPECT_TRUE(log.contains(LEVEL_INFO, std::string(2000000, 'w') + " 0"));
}

TEST_F(LogPanelTest, LinesQueuedForADestroyedPanelAreDropped) {
    // 100 lines are queued for the panel and not yet drained.
    write_from_worker("late", 100);
    GPanelLogView* raw = panel.get();
    panel.reset();
    EXPECT_FALSE(is_registered(raw));
    // The queued drain went with the panel; lines written now reach no panel.
    QCoreApplication::processEvents();
    write_from_worker("later", 10);
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(LogPanelTest, AClearedParentTakesItsLogPanelOutOfTheLog) {
    vx::qt::GPanel parent(vx::qt::GLAYOUT::VBOX);
    auto* child = new GPanelLogView();
    // The parent panel takes ownership of child, so parent.clear() is what deletes it.
    parent.add_widget(child);
    ASSERT_TRUE(is_registered(child));
    parent.clear();
    // The deferred deletion runs now, before the registration check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(is_registered(child));
    vx::pp_info("still safe");
}

TEST_F(LogPanelTest, HorizontalPositionStaysUnlessAutoScrollLeft) {
    // 400 characters are wider than the 400-pixel view, so a horizontal scroll range appears.
    const QString wide = QString(400, QLatin1Char('x'));
    vx::pp_info(wide);
    QScrollBar* bar = panel->logView->horizontalScrollBar();
    // Events are processed so the scroll bar's range is updated before it is read.
    QCoreApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int right = bar->value();

    vx::pp_info(wide);
    // A new line leaves the bar at the right end.
    EXPECT_EQ(bar->value(), right);

    panel->set_auto_scroll_left(true);
    EXPECT_TRUE(panel->is_auto_scroll_left());
    // The auto-scroll-left flag does not show in the config's autoScrollHorz.
    EXPECT_FALSE(panel->get_log_config().autoScrollHorz);
    vx::pp_info(wide);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(LogPanelTest, DoubleClickSelectsNothingAndWritesOneDebugLine) {
    vx::pp_info("word word word");
    // Clearing the captured log means only the double click's debug line is counted.
    log.clear();
    // The point (20, 8) lies on the first line of the viewport.
    QTest::mouseDClick(panel->logView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    EXPECT_FALSE(panel->logView->textCursor().hasSelection());
    const std::vector<std::string> debug = at(LEVEL_DEBUG);
    ASSERT_EQ(debug.size(), 1u);
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(debug[0].rfind("GLogView::mouseDoubleClickEvent, e:QMouseEvent, ", 0), 0u) << debug[0];
}

TEST_F(LogPanelTest, EnableFontAndClipboard) {
    // The disabled panel is hidden and receives nothing, so "hidden" never shows.
    panel->set_enabled(false);
    EXPECT_FALSE(panel->is_enabled());
    EXPECT_FALSE(panel->isVisible());
    vx::pp_info("hidden");
    panel->set_enabled(true);
    EXPECT_TRUE(panel->is_enabled());
    EXPECT_TRUE(panel->isVisible());
    vx::pp_info("shown");
    EXPECT_EQ(shown(), QStringList{"shown"});

    panel->set_font_size(14);
    EXPECT_EQ(panel->get_font_size(), 14);
    EXPECT_EQ(panel->get_log_config().fontSize, 14u);
    EXPECT_EQ(panel->logView->font().pointSize(), 14);
    // The font family comes from the theme's monospaced font.
    EXPECT_EQ(panel->logView->font().family(), vx::qt::themes::get_mono_font().family());

    vx::pp_info("second");
    panel->copy_to_clipboard();
    // The clipboard gets every shown line joined with \n.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "shown\nsecond");
}

}  // namespace
