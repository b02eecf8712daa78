/*
 * Unit tests for the helpers in vx::qt::event: mod reads keyboard modifiers and names them in ALT,
 * SHIFT, CTRL order, mouse tests the held buttons and formats the position, wheel takes the
 * direction from the angle delta, and key builds key sequences and tests keys and modifiers.
 * Events are built directly on the stack, so no widget or event loop is needed. A parameterised
 * death test passes null to each checked operation and matches the reported text, the source path
 * and the number after LINE:.
 */
#include "vx/qt/event/Event.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <ostream>
#include <string>


namespace ev = vx::qt::event;

namespace {

QMouseEvent mouse_event(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held,
                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The same point serves as local and global position.
    return QMouseEvent(type, pos, pos, button, held, mods);
}

QWheelEvent wheel_event(QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint pixel = {}) {
    // Fixed position, pixel and angle deltas given separately, no scroll phase, not inverted.
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), pixel, angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
}

}  // namespace

TEST(EventModifiers, TextListsAltShiftCtrlInThisOrderAndIgnoresMeta) {
    struct Case {
        Qt::KeyboardModifiers mods;
        const char* text;
        bool anyMeta;
    };
    // Meta adds no text and alone makes is_any_meta false; Shift, Alt or Ctrl make it true, with
    // or without Meta.
    const Case cases[] = {
        {Qt::NoModifier, "", false},
        {Qt::ShiftModifier, "SHIFT", true},
        {Qt::AltModifier | Qt::ControlModifier, "ALT | CTRL", true},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, "ALT | SHIFT | CTRL", true},
        {Qt::MetaModifier, "", false},
        {Qt::MetaModifier | Qt::ControlModifier, "CTRL", true},
    };
    for (const Case& c : cases) {
        const QKeyEvent key(QEvent::KeyPress, Qt::Key_A, c.mods);
        EXPECT_EQ(ev::mod::to_string(&key), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(ev::mod::is_any_meta(&key), c.anyMeta) << c.text;
        EXPECT_EQ(ev::mod::is_ctrl(&key), c.mods.testFlag(Qt::ControlModifier));
        EXPECT_EQ(ev::mod::is_alt(&key), c.mods.testFlag(Qt::AltModifier));
        EXPECT_EQ(ev::mod::is_shift(&key), c.mods.testFlag(Qt::ShiftModifier));
    }
}

TEST(EventMouse, ButtonTestsLookAtTheHeldButtonsNotTheCause) {
    // Left caused the release but no button is held any more, so both tests are false.
    const QMouseEvent release = mouse_event(QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(ev::mouse::is_left(&release));
    EXPECT_FALSE(ev::mouse::is_any_button(&release));

    // A move with Left held counts as left even though no button caused it.
    const QMouseEvent drag = mouse_event(QEvent::MouseMove, {1, 1}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(ev::mouse::is_left(&drag));
    EXPECT_TRUE(ev::mouse::is_any_button(&drag));

    const QMouseEvent right = mouse_event(QEvent::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(ev::mouse::is_right(&right));
    EXPECT_FALSE(ev::mouse::is_left(&right));
    EXPECT_FALSE(ev::mouse::is_middle(&right));

    const QMouseEvent middle = mouse_event(QEvent::MouseButtonPress, {1, 1}, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_TRUE(ev::mouse::is_middle(&middle));
    EXPECT_TRUE(ev::mouse::is_any_button(&middle));
}

TEST(EventMouse, TextNamesButtonsModifiersAndRoundedPosition) {
    const QMouseEvent move = mouse_event(QEvent::MouseMove, {3, 4}, Qt::NoButton, Qt::NoButton);
    // With no buttons or modifiers held, only the position is written.
    EXPECT_EQ(ev::mouse::to_string(&move), "QMouseEvent, at 3,4");

    const QMouseEvent press =
        mouse_event(QEvent::MouseButtonPress, {10.4, 20.6}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    // 10.4,20.6 rounds to 10,21; buttons and modifiers each sit in braces.
    EXPECT_EQ(ev::mouse::to_string(&press), "QMouseEvent, {LEFT}, {CTRL}, at 10,21");

    const QMouseEvent all = mouse_event(QEvent::MouseMove, {0, 0}, Qt::NoButton,
                                        Qt::MiddleButton | Qt::RightButton | Qt::LeftButton,
                                        Qt::ShiftModifier | Qt::AltModifier);
    // Buttons are always named LEFT, RIGHT, MIDDLE in that order, whatever order the flags are
    // given in.
    EXPECT_EQ(ev::mouse::to_string(&all), "QMouseEvent, {LEFT | RIGHT | MIDDLE}, {ALT | SHIFT}, at 0,0");
}

TEST(EventMouse, TemplateFormattingWritesTheMouseText) {
    const QMouseEvent press =
        mouse_event(QEvent::MouseButtonPress, {10.4, 20.6}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    // Formatting a QMouseEvent pointer through xprintF writes the same text as mouse::to_string.
    EXPECT_EQ(vx::str::xprintF(0, "mouse: $", &press), "mouse: QMouseEvent, {LEFT}, {CTRL}, at 10,21");
}

TEST(EventWheel, ForwardWhenEitherAxisTurnsPositive) {
    struct Case {
        QPoint angle;
        bool forward;
    };
    // Forward when x or y is positive: 120,-120 is forward through x, while 0,0 and -120,0 are
    // not.
    const Case cases[] = {
        {{0, 120}, true}, {{120, -120}, true}, {{0, -120}, false}, {{0, 0}, false}, {{-120, 0}, false},
    };
    for (const Case& c : cases) {
        const QWheelEvent wheel = wheel_event(c.angle);
        EXPECT_EQ(ev::wheel::is_forward(&wheel), c.forward) << c.angle.x() << "," << c.angle.y();
    }
}

TEST(EventWheel, TextAddsModifiersOnlyWhenHeld) {
    const QWheelEvent back = wheel_event({0, -120});
    EXPECT_EQ(ev::wheel::to_string(&back), "QWheelEvent, BACKWARD, pixelDelta:0,0, angleDelta:0,-120");

    // The modifier suffix follows a period and appears only when a modifier is held.
    const QWheelEvent zoom = wheel_event({0, 120}, Qt::ControlModifier | Qt::AltModifier, {0, 7});
    EXPECT_EQ(ev::wheel::to_string(&zoom),
              "QWheelEvent, FORWARD, pixelDelta:0,7, angleDelta:0,120. modifiers:ALT | CTRL");
}

TEST(EventKey, KeySequenceCombinesKeyAndModifiers) {
    const QKeyEvent ctrlUp(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    // Ctrl held with Key_Up yields the sequence Ctrl+Up.
    EXPECT_EQ(ev::key::to_key_sequence(&ctrlUp), QKeySequence(Qt::CTRL | Qt::Key_Up));
    EXPECT_EQ(ev::key::to_string(&ctrlUp), "Ctrl+Up");
    // The portable text reads the native one back on this platform, which is
    // how a key travels in a play message.
    EXPECT_EQ(QKeySequence::fromString(ev::key::to_string(&ctrlUp), QKeySequence::PortableText),
              ev::key::to_key_sequence(&ctrlUp));

    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    // The keypad modifier stays in the sequence's first key combination.
    EXPECT_EQ(ev::key::to_key_sequence(&keypad)[0].keyboardModifiers(), Qt::KeypadModifier);

    const QKeyEvent plain(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // With no modifiers only the key name is written.
    EXPECT_EQ(ev::key::to_string(&plain), "Space");
}

TEST(EventKey, PredicatesOnKeyAndModifiers) {
    for (Qt::Key modKey : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta}) {
        const QKeyEvent press(QEvent::KeyPress, modKey, Qt::NoModifier);
        // Each modifier key counts as a modifier key even with no modifier flag set.
        EXPECT_TRUE(ev::key::is_mod_key(&press)) << modKey;
    }
    const QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(ev::key::is_mod_key(&ctrlA));
    EXPECT_TRUE(ev::key::is_mod_ctrl(&ctrlA));
    EXPECT_FALSE(ev::key::is_mod_shift(&ctrlA));

    // The is_mod_ checks read the held modifiers, not the key.
    const QKeyEvent metaAlt(QEvent::KeyPress, Qt::Key_Down, Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(ev::key::is_mod_key(&metaAlt));
    EXPECT_TRUE(ev::key::is_mod_meta(&metaAlt));
    EXPECT_TRUE(ev::key::is_mod_alt(&metaAlt));
    EXPECT_TRUE(ev::key::is_mod_shift(&metaAlt));
    EXPECT_FALSE(ev::key::is_mod_ctrl(&metaAlt));

    struct Case {
        Qt::Key key;
        bool (*test)(const QKeyEvent*);
    };
    const Case cases[] = {
        {Qt::Key_Up, ev::key::is_up},       {Qt::Key_Down, ev::key::is_down},   {Qt::Key_Left, ev::key::is_left},
        {Qt::Key_Right, ev::key::is_right}, {Qt::Key_Space, ev::key::is_space},
    };
    // Every predicate is tried on all five keys and must be true only for its own key.
    for (const Case& c : cases) {
        for (const Case& other : cases) {
            const QKeyEvent key(QEvent::KeyPress, other.key, Qt::NoModifier);
            EXPECT_EQ(c.test(&key), c.key == other.key) << c.key << " vs " << other.key;
        }
    }
}

namespace {

// name labels the test, call passes null to one operation, and text and line are the expected
// message and the number after LINE:.
struct FatalCase {
    const char* name;
    void (*call)();
    const char* text;
    int line;
};

// Each operation names its own fixed line; the combined tests report the
// line of the test they call first.
const FatalCase kFatalCases[] = {
    {"mod_is_alt", [] { ev::mod::is_alt(nullptr); }, "event == NULL", 16},
    {"mod_is_any_meta", [] { ev::mod::is_any_meta(nullptr); }, "event == NULL", 23},
    {"mod_is_shift", [] { ev::mod::is_shift(nullptr); }, "event == NULL", 30},
    {"mod_to_string", [] { ev::mod::to_string(nullptr); }, "event == NULL", 42},
    {"wheel_is_forward", [] { ev::wheel::is_forward(nullptr); }, "event == NULL", 68},
    {"wheel_to_string", [] { ev::wheel::to_string(nullptr); }, "ev == NULL", 75},
    {"mouse_is_any_button", [] { ev::mouse::is_any_button(nullptr); }, "event == NULL", 91},
    {"mouse_is_right", [] { ev::mouse::is_right(nullptr); }, "event == NULL", 97},
    {"mouse_is_middle", [] { ev::mouse::is_middle(nullptr); }, "event == NULL", 103},
    {"mouse_to_string", [] { ev::mouse::to_string(nullptr); }, "event == NULL", 114},
    {"key_is_mod_key", [] { ev::key::is_mod_key(nullptr); }, "event == NULL", 158},
    {"key_is_mod_ctrl", [] { ev::key::is_mod_ctrl(nullptr); }, "ev == NULL", 169},
    {"key_is_mod_shift", [] { ev::key::is_mod_shift(nullptr); }, "ev == NULL", 174},
    {"key_is_mod_alt", [] { ev::key::is_mod_alt(nullptr); }, "ev == NULL", 179},
    {"key_is_mod_meta", [] { ev::key::is_mod_meta(nullptr); }, "ev == NULL", 184},
    {"key_to_string", [] { ev::key::to_string(nullptr); }, "event == NULL", 211},
};

// Keeps the generated test names readable.
void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }

// The fixture is parameterised over kFatalCases.
class EventFatalDeathTest : public ::testing::TestWithParam<FatalCase> {};

}  // namespace

TEST_P(EventFatalDeathTest, ReportsItsTextAndLine) {
    const FatalCase& c = GetParam();
    // The pattern allows anything, newlines included, between the message, the path and LINE:; the
    // non-digit after the number keeps 16 from matching 160.
    const std::string pattern =
        std::string(c.text) + "(.|\n)*vx/qt/event/Event(.|\n)*LINE:[^0-9]*" + std::to_string(c.line) + "[^0-9]";
    // Each case runs in a child process that must exit with code 1.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            c.call();
        },
        ::testing::ExitedWithCode(1), pattern);
}

// The name lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(EveryCheckedOperation, EventFatalDeathTest, ::testing::ValuesIn(kFatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });
