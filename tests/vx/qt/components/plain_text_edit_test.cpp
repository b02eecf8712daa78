/*
 * Tests for GPlainTextEdit. Its listener_* members take lambdas through += and are called on the
 * editor's text, cursor, block, modification, undo, redo, copy, selection and update signals, with
 * any argument passed by const reference. The update listener receives a RectUpdate holding a rect
 * and dy, and the set_string and set_bg setters act on the editor itself.
 */
#include "vx/qt/components/GPlainTextEdit.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

using vx::qt::GPlainTextEdit;
using vx::qt::RectUpdate;

TEST(GPlainTextEdit, TypingAndEditingReachTheListeners) {
    std::vector<std::string> seen;
    std::vector<bool> copy;
    int selections = 0;
    GPlainTextEdit edit(QStringLiteral("ab"));
    edit.resize(200, 100);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    // The cursor is put at the end so Return appends a second block after "ab".
    edit.moveCursor(QTextCursor::End);

    edit.listener_text_changed += [&]() { seen.push_back("text"); };
    edit.listener_cursor_position_changed += [&]() { seen.push_back("cursor"); };
    edit.listener_block_count_changed += [&](const int& n) { seen.push_back("blocks " + std::to_string(n)); };
    edit.listener_modification_changed += [&](const bool& m) { seen.push_back(m ? "modified" : "unmodified"); };
    edit.listener_undo_available += [&](const bool& u) { seen.push_back(u ? "undo" : "no undo"); };
    QTest::keyClick(&edit, Qt::Key_Return);
    // One Return press gives these five notifications in exactly this order, ending with two
    // blocks.
    EXPECT_EQ(seen, (std::vector<std::string>{"undo", "cursor", "modified", "text", "blocks 2"}));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ab\n"));

    seen.clear();
    edit.listener_redo_available += [&](const bool& r) { seen.push_back(r ? "redo" : "no redo"); };
    edit.undo();
    // After undo only the presence of "redo" and "unmodified" is checked, not their order.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "redo"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "unmodified"), seen.end());

    edit.listener_copy_available += [&](const bool& c) { copy.push_back(c); };
    edit.listener_selection_changed += [&]() { ++selections; };
    // Shift+Left selects one character, which reports copy available once and one selection
    // change.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(copy, std::vector<bool>{true});
    EXPECT_EQ(selections, 1);
}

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

    // Scrolling up by 3 must give at least one update with a positive dy and a non-empty last
    // rect.
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->value() - 3);
    ASSERT_FALSE(updates.empty());
    const bool scrolled = std::any_of(updates.begin(), updates.end(), [](const RectUpdate& u) { return u.dy > 0; });
    EXPECT_TRUE(scrolled);
    EXPECT_FALSE(updates.back().rect.isEmpty());
}

TEST(GPlainTextEdit, SetTextReplacesTheWholeText) {
    GPlainTextEdit edit(QStringLiteral("old"));
    edit.setText(QStringLiteral("new\ntext"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("new\ntext"));
    EXPECT_EQ(edit.blockCount(), 2);
}

TEST(GPlainTextEdit, TheSettersReachTheEditorItself) {
    GPlainTextEdit edit;
    edit.set_string("$ lines", 3u);
    // "$" is replaced by the argument: "$ lines" with 3 gives "3 lines".
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("3 lines"));
    // saved_palette is still empty after set_string; set_bg then changes the Base colour.
    EXPECT_FALSE(edit.saved_palette.has_value());
    edit.set_bg(Qt::black);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::black));
}
