/*
 * Checks what the line edit and label wrappers, and the key filter, report to their listeners or
 * to the log, and which widget state their helpers set. The line edit fixture records every
 * listener call as a short tag in one vector, so each test can compare the exact order of reports
 * against one user action. Shown puts a widget in a visible window so QTest keys and clicks go
 * through normal event delivery. KeyEventFilterLog reads the captured log lines per level through
 * at().
 */
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/KeyEventFilter.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <limits>
#include <string>
#include <vector>

using vx::qt::CursorPos;
using vx::qt::GLabel;
using vx::qt::GLineEdit;

namespace {

// A shown window holding one widget, so that keys and clicks arrive as
// real input.
template <typename W>
struct Shown {
    // Arguments are forwarded to W's constructor. addWidget reparents the widget into the window,
    // so the window's destructor deletes it and the raw pointer needs no cleanup of its own.
    // Waiting for exposure ensures the window is really on screen before any input is simulated.
    template <typename... A>
    explicit Shown(A&&... args) : widget(new W(std::forward<A>(args)...)) {
        (new QVBoxLayout(&window))->addWidget(widget);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        widget->setFocus();
    }

    // Declared before widget, so the window is fully built when the constructor body adds the
    // widget to it.
    QWidget window;
    W* widget;
};

}  // namespace

class GLineEditInput : public ::testing::Test {
protected:
    // SetUp runs after both members are built and before any listener is attached, so moving the
    // cursor to the end of "hell" (position 4) is never recorded. Every later cursor report
    // therefore starts from 4.
    void SetUp() override {
        // Qt reports the first move from -1; start from a known position.
        edit.widget->end(false);
        edit.widget->listener_editing_finished += [this]() { seen.push_back("finished"); };
        edit.widget->listener_input_rejected += [this]() { seen.push_back("rejected"); };
        edit.widget->listener_return_pressed += [this]() { seen.push_back("return"); };
        edit.widget->listener_selection_changed += [this]() { seen.push_back("selection"); };
        edit.widget->listener_text_changed += [this](const QString& t) { seen.push_back("changed " + t.toStdString()); };
        edit.widget->listener_text_edited += [this](const QString& t) { seen.push_back("edited " + t.toStdString()); };
        edit.widget->listener_editing_finished_text +=
            [this](const QString& t) { seen.push_back("finished_text " + t.toStdString()); };
        edit.widget->listener_return_pressed_text +=
            [this](const QString& t) { seen.push_back("return_text " + t.toStdString()); };
        // Cursor reports are tagged with the old and new position, for example "cursor {4,5}"
        // after one typed key.
        edit.widget->listener_cursor += [this](const CursorPos& p) { seen.push_back("cursor " + p.to_string().toStdString()); };
    }

    // Declared first: the line edit reports its focus loss while it goes.
    std::vector<std::string> seen;
    Shown<GLineEdit> edit{QStringLiteral("hell")};
};

// Typing at position 4 reports the user edit before the general change, then the cursor move from
// 4 to 5.
TEST_F(GLineEditInput, TypingReportsEditChangeAndCursorMove) {
    QTest::keyClick(edit.widget, Qt::Key_O);
    EXPECT_EQ(seen, (std::vector<std::string>{"edited hello", "changed hello", "cursor {4,5}"}));
}

// setText itself reports a change and a cursor move, so the log is cleared before Return. Return
// then reports its two return tags before the two editing-finished tags, each pair plain first and
// with text second.
TEST_F(GLineEditInput, ReturnReportsReturnWithTextThenEditingFinished) {
    edit.widget->setText(QStringLiteral("hello"));
    seen.clear();
    QTest::keyClick(edit.widget, Qt::Key_Return);
    EXPECT_EQ(seen, (std::vector<std::string>{"return", "return_text hello", "finished", "finished_text hello"}));
}

// A programmatic setText reports no "edited" tag, and the cursor goes from 4 to the end of the new
// two-character text.
TEST_F(GLineEditInput, TextSetInCodeIsAChangeButNoEdit) {
    edit.widget->setText(QStringLiteral("hi"));
    EXPECT_EQ(seen, (std::vector<std::string>{"changed hi", "cursor {4,2}"}));
}

// "hell" already fills the four-character limit, so the typed X is refused and only "rejected" is
// reported, with no change or cursor tag. Shift+Left then selects one character, reported as a
// selection before the move from 4 to 3.
TEST_F(GLineEditInput, SelectingAndRejectedInputAreReported) {
    edit.widget->setMaxLength(4);
    QTest::keyClick(edit.widget, Qt::Key_X);
    EXPECT_EQ(seen, std::vector<std::string>{"rejected"});

    seen.clear();
    QTest::keyClick(edit.widget, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(seen, (std::vector<std::string>{"selection", "cursor {4,3}"}));
}

// Each reader trims the text and returns the given fallback (-1 here) when the text does not parse
// as that type. For example, 3000000000 exceeds int and falls back, but fits long long.
// -2147483648 is exactly the int minimum and parses. Decimal, comma, hex and empty texts fall back
// for the integer readers, and all but "2.5" also fall back for double.
TEST(GLineEdit, NumberReadersTakeTheTrimmedTextOrTheFallback) {
    struct Case {
        const char* text;
        int asInt;
        long long asLong;
        double asDouble;
    };
    const Case cases[] = {
        {" 42 ", 42, 42, 42.0},
        {"-7", -7, -7, -7.0},
        {"3000000000", -1, 3000000000LL, 3e9},
        {"-2147483648", std::numeric_limits<int>::min(), -2147483648LL, -2147483648.0},
        {"2.5", -1, -1, 2.5},
        {"2,5", -1, -1, -1.0},
        {"0x10", -1, -1, -1.0},
        {"abc", -1, -1, -1.0},
        {"", -1, -1, -1.0},
    };
    for (const Case& c : cases) {
        const GLineEdit edit(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.get_parsed_int(-1), c.asInt) << c.text;
        EXPECT_EQ(edit.get_parsed_long(-1), c.asLong) << c.text;
        EXPECT_DOUBLE_EQ(edit.get_parsed_double(-1.0), c.asDouble) << c.text;
    }
}

// The pair is written in braces with a comma and no spaces, and negative values keep their sign.
TEST(GLineEdit, CursorPosText) {
    EXPECT_EQ((CursorPos{3, 4}).to_string(), QStringLiteral("{3,4}"));
    EXPECT_EQ((CursorPos{-1, 12}).to_string(), QStringLiteral("{-1,12}"));
}

// The label turns mouse tracking on, so a move with no button pressed still reaches
// listener_mouse_move. The press listener sees the event already accepted, which shows QLabel
// handled it before the listeners ran.
TEST(GLabel, MouseListenersFireAfterTheLabelsOwnHandlingAlsoForPlainMoves) {
    std::vector<std::string> seen;
    Shown<GLabel> label(QStringLiteral("select me"));
    label.widget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label.widget->listener_mouse_press += [&](QMouseEvent* const& e) {
        // QLabel's handler ran first: it accepted the press for selecting.
        seen.push_back(e->isAccepted() ? "press accepted" : "press ignored");
    };
    label.widget->listener_mouse_move += [&](QMouseEvent* const& e) {
        seen.push_back(e->buttons() == Qt::NoButton ? "move" : "drag");
    };
    label.widget->listener_mouse_release += [&](QMouseEvent* const&) { seen.push_back("release"); };

    QTest::mouseMove(label.widget, QPoint(3, 3));
    QTest::mousePress(label.widget, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseRelease(label.widget, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(seen, (std::vector<std::string>{"move", "press accepted", "release"}));
    EXPECT_TRUE(label.widget->testAttribute(Qt::WA_MouseTracking));
}

// The last argument only names the label when it has no object name yet. An existing name wins, a
// given name is used otherwise, and with neither a random eight-letter uppercase name is made. The
// height is capped at the line thickness, and the style rule uses the name as its selector, with
// the colour as both border and background.
TEST(GLabel, HorizontalLineNamesItsStyleRule) {
    GLabel named;
    named.setObjectName(QStringLiteral("sep"));
    named.set_horz_line(3, QStringLiteral("#ff0000"), QStringLiteral("other"));
    EXPECT_EQ(named.objectName(), QStringLiteral("sep"));
    EXPECT_EQ(named.maximumHeight(), 3);
    EXPECT_EQ(named.styleSheet(), QStringLiteral("#sep { border: 3px solid #ff0000; background:#ff0000}"));

    GLabel given;
    given.set_horz_line(1, QStringLiteral("gray"), QStringLiteral("line1"));
    EXPECT_EQ(given.objectName(), QStringLiteral("line1"));

    GLabel anonymous;
    anonymous.set_horz_line(2, QStringLiteral("gray"), QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{8}$")).match(anonymous.objectName()).hasMatch())
        << anonymous.objectName().toStdString();
    EXPECT_TRUE(anonymous.styleSheet().startsWith(QLatin1Char('#') + anonymous.objectName() + QStringLiteral(" {")));
}

// LoggedTest captures log output, and at(level) returns the lines logged at that level in order.
class KeyEventFilterLog : public vx::test::LoggedTest {};

// keyClick sends a press and a release, and both are logged at debug. The hand-made Shift events
// are logged at trace instead. The filter passes the events on: the typed "a" still reaches the
// text, and only these four lines are logged.
TEST_F(KeyEventFilterLog, LogsKeysAtDebugAndModifierKeysAtTraceAndLetsThemThrough) {
    Shown<QLineEdit> edit;
    vx::qt::KeyEventFilter filter;
    edit.widget->installEventFilter(&filter);

    QTest::keyClick(edit.widget, Qt::Key_A);
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.widget, &shiftDown);
    QCoreApplication::sendEvent(edit.widget, &shiftUp);

    EXPECT_EQ(edit.widget->text(), QStringLiteral("a"));
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"KeyPress: key=65 mods=, string:A", "KeyRelease: key=65 mods=, string:A"}));
    EXPECT_EQ(at(vx::log::LEVEL_TRACE),
              (std::vector<std::string>{"KeyPress: key=16777248 mods=SHIFT, string:Shift",
                                        "KeyRelease: key=16777248 mods=, string:Shift+Shift"}));
}

// set_string replaces "$" with its argument, so a QPoint becomes "3,4" and an unsigned 42 becomes
// "42". A null format string clears the text. set_bg colours the Window role on the label but the
// Base role on the line edit.
TEST(TextWidgets, TheSettersReachTheWidgetItself) {
    GLabel label;
    label.set_string("at $", QPoint(3, 4));
    EXPECT_EQ(label.text(), QStringLiteral("at 3,4"));
    label.set_bg(Qt::red);
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(Qt::red));

    GLineEdit edit(QStringLiteral("x"));
    edit.set_string(nullptr);
    EXPECT_TRUE(edit.text().isEmpty());
    edit.set_string("$", 42u);
    EXPECT_EQ(edit.get_parsed_int(0), 42);
    edit.set_bg(Qt::yellow);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::yellow));
}
