/*
 * Checks how GCheckBox, GRadioButton and GButtonGroup pass Qt button events on to their listener
 * lists. It covers the order of the pressed, toggled and released callbacks on a real click, the
 * silent mode of set_checked, and the ButtonToggled reports of a group. It also covers lookup by
 * object name with error logging, uncheck and set_enabled. Tests that click need a shown, exposed
 * window, so they build one through RadioWindow; tests that only call setters use widgets that are
 * never shown. Listeners are lambdas added with += that capture local vectors by reference, so
 * they rely on the widgets dying within the same test body.
 */
#include "vx/qt/components/GButtonGroup.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GRadioButton.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using vx::qt::ButtonToggled;
using vx::qt::GButtonGroup;
using vx::qt::GCheckBox;
using vx::qt::GRadioButton;

namespace {

// Gives the text used in the expected event strings, so "r0 " + state(false) yields "r0 false".
std::string state(bool on) { return on ? "true" : "false"; }

// Two or three radio buttons in a shown window, so that clicks arrive as
// real input.
struct RadioWindow {
    // The layout is owned by window, and each button is reparented to window by addWidget, so all
    // of them are deleted with window; radios only keeps non-owning pointers. A fatal ASSERT
    // cannot be used in a constructor, so exposure is checked with EXPECT.
    explicit RadioWindow(int count) {
        auto* layout = new QVBoxLayout(&window);
        for (int i = 0; i < count; ++i) {
            auto* radio = new GRadioButton(QStringLiteral("radio %1").arg(i));
            // These object names are what button_by_name matches and what the event strings in the
            // group tests print.
            radio->setObjectName(QStringLiteral("r%1").arg(i));
            layout->addWidget(radio);
            radios.push_back(radio);
        }
        // The window has to be shown and exposed before QTest mouse events land on the buttons as
        // real input.
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    std::vector<GRadioButton*> radios;
};

}  // namespace

// Two clicks take the box from off to on and back to off, so the second toggle reports false. Each
// click gives pressed, then toggled with the new state, then released, and never in any other
// order.
TEST(GCheckBox, AClickReportsPressThenToggleThenRelease) {
    QWidget window;
    // The second argument is the tool tip; an empty QString leaves the box without one.
    auto* box = new GCheckBox(QStringLiteral("sound"), QString());
    (new QVBoxLayout(&window))->addWidget(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    std::vector<std::string> seen;
    box->listener_toggled += [&](const bool& on) { seen.push_back("toggled " + state(on)); };
    box->listener_pressed += [&]() { seen.push_back("pressed"); };
    box->listener_released += [&]() { seen.push_back("released"); };

    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed", "toggled true", "released", "pressed", "toggled false",
                                              "released"}));
    // The toggle list carries the widget that owns it as its context.
    EXPECT_EQ(box->listener_toggled.context, box);
}

TEST(GCheckBox, SilentSetCheckedSkipsToggleCallbacksAndSwitchesThemOnAgain) {
    GCheckBox box(QStringLiteral("log"), QString());
    std::vector<bool> toggles;
    int presses = 0;
    box.listener_toggled += [&](const bool& on) { toggles.push_back(on); };
    // += returns a key for the callback just added, and that key indexes the entry in items so
    // that it can be switched off by hand.
    const std::string off = box.listener_toggled += [&](const bool& on) { toggles.push_back(on); };
    box.listener_pressed += [&]() { ++presses; };
    box.listener_toggled.items.at(off).enabled = false;

    // With false as its second argument, set_checked changes the state without calling any toggle
    // callback; setting the state in code never calls pressed either.
    box.set_checked(true, false);
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(toggles.empty());
    EXPECT_EQ(presses, 0);

    // Every callback is on afterwards, also the one that was off before.
    box.set_checked(false, true);
    // Both toggle callbacks push false, which gives {false, false}.
    EXPECT_EQ(toggles, (std::vector<bool>{false, false}));

    // The state it already has is no change.
    box.set_checked(false, true);
    EXPECT_EQ(toggles.size(), 2U);
}

// A tool tip appears only for a non-empty argument. set_string puts the value in place of "$", so
// "level $" with 3u gives "level 3".
TEST(GCheckBox, ToolTipOnlyWhenGiven) {
    EXPECT_TRUE(GCheckBox(QStringLiteral("a"), QString()).toolTip().isEmpty());
    EXPECT_EQ(GCheckBox(QStringLiteral("a"), QStringLiteral("tip")).toolTip(), QStringLiteral("tip"));
    GCheckBox box(QStringLiteral("caption"), QString());
    EXPECT_EQ(box.text(), QStringLiteral("caption"));
    box.set_string("level $", 3u);
    EXPECT_EQ(box.text(), QStringLiteral("level 3"));
}

// Only the first setChecked(true) is a change, so the seen list is {true}. The button has no "id"
// property unless one is set.
TEST(GRadioButton, ReportsChangesInCodeButNotTheStateItHas) {
    GRadioButton radio(QStringLiteral("local"));
    std::vector<bool> seen;
    radio.listener_toggled += [&](const bool& on) { seen.push_back(on); };

    radio.setChecked(true);
    radio.setChecked(true);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_EQ(radio.text(), QStringLiteral("local"));
    EXPECT_TRUE(radio.toolTip().isEmpty());
    EXPECT_EQ(radio.listener_toggled.context, &radio);
    EXPECT_TRUE(radio.property("id").isNull());
    radio.set_string("remote");
    EXPECT_EQ(radio.text(), QStringLiteral("remote"));
}

// r0 is checked before the listeners are added, so its own switch-on is not recorded. Clicking r1
// lets Qt uncheck r0 before it checks r1, and the group reports once, with r1 and checked true.
TEST(GButtonGroup, AClickReportsTheOldButtonOffThenTheNewOnAndTheGroupOnce) {
    RadioWindow w(2);
    GButtonGroup group(&w.window, {w.radios[0], w.radios[1]});
    w.radios[0]->setChecked(true);

    std::vector<std::string> seen;
    for (GRadioButton* radio : w.radios) {
        radio->listener_toggled +=
            [&, radio](const bool& on) { seen.push_back(radio->objectName().toStdString() + " " + state(on)); };
    }
    std::vector<ButtonToggled> reports;
    group.listener_toggled += [&](const ButtonToggled& t) { reports.push_back(t); };

    QTest::mouseClick(w.radios[1], Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"r0 false", "r1 true"}));
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].button, w.radios[1]);
    EXPECT_TRUE(reports[0].checked);

    // Clicking the checked button of an exclusive group changes nothing; the
    // group still reports the release with the unchanged state.
    seen.clear();
    QTest::mouseClick(w.radios[1], Qt::LeftButton);
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_TRUE(reports[1].checked);
}

// Pressing r1 and then releasing it outside the window is not a click, so r1 stays unchecked. The
// group still reports r1 once, with checked false.
TEST(GButtonGroup, APressDraggedOffIsReportedWithTheStateUnchanged) {
    RadioWindow w(2);
    GButtonGroup group(&w.window, {w.radios[0], w.radios[1]});
    std::vector<ButtonToggled> reports;
    group.listener_toggled += [&](const ButtonToggled& t) { reports.push_back(t); };

    QTest::mousePress(w.radios[1], Qt::LeftButton);
    // This takes the window's bottom-right pixel in r1's coordinates and adds (50, 50), which
    // places the release point past the window's edge.
    const QPoint outside = w.radios[1]->mapFrom(&w.window, QPoint(w.window.width() - 1, w.window.height() - 1)) +
                           QPoint(50, 50);
    QTest::mouseMove(w.radios[1], outside);
    QTest::mouseRelease(w.radios[1], Qt::LeftButton, Qt::NoModifier, outside);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].button, w.radios[1]);
    EXPECT_FALSE(reports[0].checked);
    EXPECT_FALSE(w.radios[1]->isChecked());
}

// Neither a group with a null parent nor one built without a button list and then filled through
// addButton reports anything. Qt still checks the clicked buttons.
TEST(GButtonGroup, WithoutParentOrButtonListItNeverReports) {
    RadioWindow w(2);
    GButtonGroup orphan(nullptr, {w.radios[0]});
    GButtonGroup plain(&w.window);
    plain.addButton(w.radios[1]);
    int reports = 0;
    orphan.listener_toggled += [&](const ButtonToggled&) { ++reports; };
    plain.listener_toggled += [&](const ButtonToggled&) { ++reports; };

    QTest::mouseClick(w.radios[0], Qt::LeftButton);
    QTest::mouseClick(w.radios[1], Qt::LeftButton);
    EXPECT_TRUE(w.radios[0]->isChecked());
    EXPECT_EQ(reports, 0);
}

// The fixture captures log output, so log.texts and at can be read after the calls.
class GButtonGroupNames : public vx::test::LoggedTest {};

// r2 is renamed to r1, so two buttons share a name. button_by_name returns, and checks, the first
// match in group order, which is radios[1]. An empty name returns nullptr and logs nothing. The
// match is case-sensitive, so "R0" finds no button, leaves r0 checked and logs one error.
TEST_F(GButtonGroupNames, ByNameChecksTheFirstMatchAndLogsAMiss) {
    RadioWindow w(3);
    w.radios[2]->setObjectName(QStringLiteral("r1"));
    GButtonGroup group(&w.window, {w.radios[0], w.radios[1], w.radios[2]});

    EXPECT_EQ(group.button_by_name(QStringLiteral("r1")), w.radios[1]);
    EXPECT_TRUE(w.radios[1]->isChecked());

    // The group is exclusive, so checking r0 by name unchecks r1.
    group.set_checked(QStringLiteral("r0"));
    EXPECT_TRUE(w.radios[0]->isChecked());
    EXPECT_FALSE(w.radios[1]->isChecked());
    EXPECT_TRUE(log.texts().empty());

    EXPECT_EQ(group.button_by_name(QString()), nullptr);
    EXPECT_TRUE(log.texts().empty());

    group.set_checked(QStringLiteral("R0"));
    EXPECT_TRUE(w.radios[0]->isChecked());
    EXPECT_EQ(at(vx::log::LEVEL_ERROR),
              std::vector<std::string>{"GButtonGroup::button_by_name, name 'R0' not found"});
}

// This runs for both exclusive settings. In each, uncheck clears every button, leaves the group
// exclusive, calls r1's toggle listener once with false, and sends no group report.
TEST(GButtonGroup, UncheckLeavesNoneCheckedAndTheGroupExclusive) {
    for (const bool exclusiveBefore : {true, false}) {
        RadioWindow w(3);
        GButtonGroup group(&w.window, {w.radios[0], w.radios[1], w.radios[2]});
        group.setExclusive(exclusiveBefore);
        w.radios[1]->setChecked(true);
        std::vector<bool> toggles;
        w.radios[1]->listener_toggled += [&](const bool& on) { toggles.push_back(on); };
        int reports = 0;
        group.listener_toggled += [&](const ButtonToggled&) { ++reports; };

        group.uncheck();
        for (GRadioButton* radio : w.radios) {
            EXPECT_FALSE(radio->isChecked());
        }
        EXPECT_TRUE(group.exclusive());
        EXPECT_EQ(toggles, std::vector<bool>{false});
        EXPECT_EQ(reports, 0);
    }
}

// set_enabled passes its value to each button in the group, both to disable and to enable them
// again.
TEST(GButtonGroup, SetEnabledReachesEveryButton) {
    RadioWindow w(2);
    GButtonGroup group(&w.window, {w.radios[0], w.radios[1]});
    group.set_enabled(false);
    EXPECT_FALSE(w.radios[0]->isEnabled());
    EXPECT_FALSE(w.radios[1]->isEnabled());
    group.set_enabled(true);
    EXPECT_TRUE(w.radios[0]->isEnabled());
    EXPECT_TRUE(w.radios[1]->isEnabled());
}
