/*
 * Tests GDock's area and feature texts and its signal listeners with their debug log lines, and
 * GPlainTextEdit, whose listener lists follow QPlainTextEdit's signals. Keys are typed into a
 * shown editor to fix the order of the undo, cursor, modification, text and block-count callbacks.
 * Scrolling has to produce RectUpdate values with a shift and an area, and setText has to replace
 * the whole text.
 */
#include "vx/qt/components/GDock.h"
#include "vx/qt/components/GPlainTextEdit.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <string>
#include <vector>

using vx::qt::GDock;
using vx::qt::GPlainTextEdit;
using vx::qt::RectUpdate;

// Single areas map to names, and combinations such as 3 or 15 map to "Unknown". Feature names are
// joined with "|" in the fixed order Closable, Movable, Floatable; no known bit gives
// "NoDockWidgetFeatures".
TEST(GDock, AreaAndFeatureTexts) {
    const std::pair<int, const char*> areas[] = {{0, "None"}, {1, "Left"},    {2, "Right"},  {4, "Top"},
                                                 {8, "Bottom"}, {3, "Unknown"}, {15, "Unknown"}};
    for (const auto& [area, text] : areas) {
        EXPECT_EQ(GDock::dock_area_to_string(Qt::DockWidgetArea(area)), QString::fromLatin1(text)) << area;
    }
    const std::pair<int, const char*> features[] = {{0, "NoDockWidgetFeatures"},
                                                    {1 | 4, "Closable|Floatable"},
                                                    {7, "Closable|Movable|Floatable"},
                                                    {2, "Movable"},
                                                    {8, "NoDockWidgetFeatures"}};
    for (const auto& [bits, text] : features) {
        EXPECT_EQ(GDock::features_to_string(QDockWidget::DockWidgetFeatures(bits)), QString::fromLatin1(text))
            << bits;
    }
}

// LoggedTest captures log output, so the test can count lines while listeners run and read the
// debug lines at the end.
class GDockSignals : public vx::test::LoggedTest {};

TEST_F(GDockSignals, EachSignalFiresItsListenerAndLogsInItsOrder) {
    // Declared before the widgets, which may still report while they go.
    std::vector<std::string> seen;
    QMainWindow window;
    // The dock has no parent until addDockWidget hands it to window.
    auto* dock = new GDock();
    EXPECT_EQ(dock->parent(), nullptr);
    // Each listener notes how many log lines were written before it ran.
    auto note = [&](const std::string& what) {
        seen.push_back(what + " after " + std::to_string(log.texts().size()) + " lines");
    };
    dock->listener_allowed_areas_changed += [&](const Qt::DockWidgetAreas&) { note("areas"); };
    dock->listener_dock_location_changed += [&](const Qt::DockWidgetArea&) { note("location"); };
    dock->listener_features_changed += [&](const QDockWidget::DockWidgetFeatures&) { note("features"); };
    dock->listener_top_level_changed += [&](const bool& b) { note(b ? "floating" : "docked"); };
    dock->listener_visibility_changed += [&](const bool& b) { note(b ? "visible" : "hidden"); };

    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    dock->setFloating(true);
    dock->hide();

    // Floating re-parents the dock: Qt hides and shows it on the way.
    EXPECT_EQ(seen, (std::vector<std::string>{"areas after 0 lines", "location after 0 lines",
                                              "features after 2 lines", "visible after 2 lines",
                                              "hidden after 3 lines", "visible after 4 lines",
                                              "floating after 5 lines", "location after 6 lines",
                                              "hidden after 7 lines"}));
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"dockLocationChanged: Left", "featuresChanged: Closable|Floatable",
                                        "visibilityChanged: true", "visibilityChanged: false",
                                        "visibilityChanged: true", "topLevelChanged: true",
                                        "dockLocationChanged: None", "visibilityChanged: false"}));
}

// The listeners are added after the widget is shown and the cursor is moved to the end, so none of
// the setup events are recorded.
TEST(GPlainTextEdit, TypingAndEditingReachTheListeners) {
    std::vector<std::string> seen;
    std::vector<bool> copy;
    int selections = 0;
    GPlainTextEdit edit(QStringLiteral("ab"));
    edit.resize(200, 100);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    edit.moveCursor(QTextCursor::End);

    edit.listener_text_changed += [&]() { seen.push_back("text"); };
    edit.listener_cursor_position_changed += [&]() { seen.push_back("cursor"); };
    edit.listener_block_count_changed += [&](const int& n) { seen.push_back("blocks " + std::to_string(n)); };
    edit.listener_modification_changed += [&](const bool& m) { seen.push_back(m ? "modified" : "unmodified"); };
    edit.listener_undo_available += [&](const bool& u) { seen.push_back(u ? "undo" : "no undo"); };
    // Return at the end of "ab" gives, in this order: undo available, cursor moved, modified, text
    // changed, and a block count of 2.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(seen, (std::vector<std::string>{"undo", "cursor", "modified", "text", "blocks 2"}));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ab\n"));

    seen.clear();
    edit.listener_redo_available += [&](const bool& r) { seen.push_back(r ? "redo" : "no redo"); };
    // The order of the undo events is not fixed here, so the test only checks that "redo" and
    // "unmodified" both occur.
    edit.undo();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "redo"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "unmodified"), seen.end());

    edit.listener_copy_available += [&](const bool& c) { copy.push_back(c); };
    edit.listener_selection_changed += [&]() { ++selections; };
    // Shift+Left selects one character, so copy becomes available once and the selection changes
    // once.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(copy, std::vector<bool>{true});
    EXPECT_EQ(selections, 1);
}

// Forty lines in a 60-pixel-high editor leave room to scroll. The listener is added after showing,
// so that what it collects comes from the scroll.
TEST(GPlainTextEdit, UpdateRequestsCarryTheAreaAndTheScroll) {
    std::vector<RectUpdate> updates;
    GPlainTextEdit edit;
    edit.resize(200, 60);
    for (int i = 0; i < 40; ++i) {
        edit.appendPlainText(QStringLiteral("line %1").arg(i));
    }
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.listener_update_request += [&](const RectUpdate& u) { updates.push_back(u); };

    // Lowering the scroll value by 3 moves the content down, so at least one update has to carry a
    // positive dy.
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->value() - 3);
    ASSERT_FALSE(updates.empty());
    const bool scrolled = std::any_of(updates.begin(), updates.end(), [](const RectUpdate& u) { return u.dy > 0; });
    EXPECT_TRUE(scrolled);
    EXPECT_FALSE(updates.back().rect.isEmpty());
}

// The text with one newline becomes two blocks, and nothing of "old" remains.
TEST(GPlainTextEdit, SetTextReplacesTheWholeText) {
    GPlainTextEdit edit(QStringLiteral("old"));
    edit.setText(QStringLiteral("new\ntext"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("new\ntext"));
    EXPECT_EQ(edit.blockCount(), 2);
}
