/*
 * Drives GDialogOption against a shown LogWindow whose log panel starts from a known LogConfig:
 * INFO level, number and level columns, font size 13 and no horizontal auto-scroll. Each test
 * opens the dialog through open, changes combos and check boxes with real clicks, and ends it
 * through press or close. Only OK writes back to the panel, fires listener_font_size then
 * listener_auto_scroll, and stores the config under the window's settings node. SetUp removes that
 * settings key so the stored-or-not checks start empty, and death tests cover a null parent and a
 * window without a log panel.
 */
#include "vx/qt/dialogs/GDialogOption.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/log/pp.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GComboBox.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/tools/GSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace vx::log;
using vx::qt::GCheckBox;
using vx::qt::GComboBox;
using vx::qt::GDialogOption;
using vx::qt::GPanelLogView;

namespace {

/// A window with a main panel holding its log panel.
class LogWindow : public vx::qt::GMainWindow {
public:
    // The main panel returned by gen_main_panel becomes the home of the log panel that
    // get_panel_log_view later finds.
    void ini() override { gen_log_panel(gen_main_panel(vx::qt::GLAYOUT::VBOX)); }
};

/// A window without log panel.
class BareWindow : public vx::qt::GMainWindow {
public:
    // Without a log panel, GDialogOption::ini meets a null panLog and ends the process.
    void ini() override { gen_main_panel(vx::qt::GLAYOUT::VBOX); }
};

class DialogOptionTest : public vx::test::LoggedTest {
protected:
    void SetUp() override {
        // The console logger is silenced for the test and turned back on in TearDown.
        consoleLogger.set_enabled(false);
        window = std::make_unique<LogWindow>();
        window->setup();
        window->show();
        panel = window->get_panel_log_view();
        ASSERT_NE(panel, nullptr);
        LogConfig config = panel->get_log_config();
        config.logLevel = LEVEL_INFO;
        // These control bits choose the shown columns; the first test expects exactly the number
        // and log level boxes checked.
        config.logControl = CONTROL_LEVEL | CONTROL_NUMBER | CONTROL_ENABLED;
        config.fontSize = 13;
        config.autoScrollHorz = false;
        panel->set_log_config(config);
        panel->set_enabled(true);
        settingsKey = "Window/" + window->get_object_name();
        // Removing the key means that a later contains() can only succeed through this test's OK.
        vx::qt::GSettings::instance().remove(settingsKey);
    }

    void TearDown() override {
        // The window and every dialog parented to it are destroyed before the console logger is
        // re-enabled.
        window.reset();
        consoleLogger.set_enabled(true);
    }

    /// Opens the dialog as the window does and records its two listeners.
    GDialogOption* open() {
        // The dialog is parented to the window so it can reach the window's log panel; the
        // listeners are bound after ini and show, so only leaving the dialog can fire them.
        auto* dialog = new GDialogOption(window.get());
        dialog->ini();
        dialog->show();
        dialog->listener_font_size += [this](const unsigned int& size) { fired.push_back("font:" + std::to_string(size)); };
        dialog->listener_auto_scroll +=
            [this](const bool& on) { fired.push_back(std::string("scroll:") + (on ? "true" : "false")); };
        return dialog;
    }

    template <typename W>
    static W* find(GDialogOption* dialog, const QString& text) {
        // Searches all descendants of type W and returns the first whose text matches.
        for (W* widget : dialog->findChildren<W*>()) {
            if (widget->text() == text) {
                return widget;
            }
        }
        // A missing widget fails the test and returns null instead of aborting the helper.
        ADD_FAILURE() << "no widget " << text.toStdString();
        return nullptr;
    }

    /// Clicks on the box's indicator: a wide box takes clicks only there and on its text.
    static void click_box(GDialogOption* dialog, const char* text) {
        GCheckBox* box = find<GCheckBox>(dialog, text);
        // A point 6 pixels from the left edge, halfway down, lands on the indicator, which toggles
        // the box.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }

    // Index 0 is the level combo and index 1 the font size combo; QList::value returns null for an
    // index out of range.
    static GComboBox* combo(GDialogOption* dialog, int index) { return dialog->findChildren<GComboBox*>().value(index); }

    /// Clicks the button and lets the deferred deletion of the dialog run.
    static void press(GDialogOption* dialog, const char* text) {
        // QPointer turns null when the dialog is deleted, which shows whether deletion on close
        // took place.
        QPointer<GDialogOption> guard(dialog);
        QTest::mouseClick(find<vx::qt::GButton>(dialog, text), Qt::LeftButton);
        // Closing with WA_DeleteOnClose posts a deferred delete; sending posted events of that
        // type runs it now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << "the dialog deletes itself when it closes";
    }

    // One entry per line in the panel's log view.
    QStringList shown() const { return panel->logView->toPlainText().split(QLatin1Char('\n')); }

    std::unique_ptr<LogWindow> window;
    GPanelLogView* panel = nullptr;
    QString settingsKey;
    std::vector<std::string> fired;
};

TEST_F(DialogOptionTest, BuildsFromThePanelsConfigurationWithoutChangingOrLogging) {
    log.clear();
    GDialogOption* dialog = open();
    // Building the dialog from the panel's configuration writes no log line.
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(dialog->windowTitle(), "Log Options");
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(combo(dialog, 0)->currentText(), "INFO");
    EXPECT_EQ(combo(dialog, 1)->currentText(), "13");
    EXPECT_FALSE(find<GCheckBox>(dialog, "Scroll Left Auto")->isChecked());
    EXPECT_EQ(find<GCheckBox>(dialog, "Scroll Left Auto")->toolTip(),
              "Each new line in the logger automatically triggers horizontal scrolling to the left.");
    // The expected states follow CONTROL_NUMBER and CONTROL_LEVEL set in SetUp.
    const struct {
        const char* text;
        bool checked;
    } columns[] = {{"number", true},  {"time", false},   {"abs time", false},
                   {"log level", true}, {"thread", false}, {"micro seconds", false}};
    for (const auto& column : columns) {
        EXPECT_EQ(find<GCheckBox>(dialog, column.text)->isChecked(), column.checked) << column.text;
    }
    press(dialog, "Cancel");
}

TEST_F(DialogOptionTest, OkWithoutChangesStoresTheSameConfiguration) {
    const LogConfig before = panel->get_log_config();
    GDialogOption* dialog = open();
    // The log is cleared after opening, so the first debug line can only come from pressing OK.
    log.clear();
    press(dialog, "OK");

    const LogConfig after = panel->get_log_config();
    EXPECT_EQ(after.to_string(), before.to_string());
    // Both listeners fire on OK even without changes: font size first, then auto-scroll.
    EXPECT_EQ(fired, (std::vector<std::string>{"font:13", "scroll:false"}));
    EXPECT_EQ(at(LEVEL_DEBUG).front(), "GDialogOption, OK");
    ASSERT_TRUE(vx::qt::GSettings::instance().contains(settingsKey));
    // The stored config is read back from the window's "log" node, falling back to a default
    // LogConfig when absent.
    const LogConfig stored =
        vx::qt::GSettings::instance().get_window_node(window->get_object_name()).get_pod<LogConfig>("log", LogConfig());
    EXPECT_EQ(stored.to_string(), before.to_string());
}

TEST_F(DialogOptionTest, OkAppliesLevelAndColumnsFromTheNextLineOn) {
    vx::pp_info("before");
    GDialogOption* dialog = open();
    // Index 4 selects TRACE; the combo logs its choice at once while the panel keeps INFO until
    // OK.
    combo(dialog, 0)->setCurrentIndex(4);
    EXPECT_EQ(at(LEVEL_DEBUG).back(), "sLevel:TRACE");
    // Clicking both checked boxes turns the level and number columns off, so a new line shows only
    // its text.
    click_box(dialog, "log level");
    click_box(dialog, "number");
    EXPECT_EQ(panel->get_log_config().logLevel, LEVEL_INFO) << "nothing changes before OK";
    press(dialog, "OK");

    vx::pp_trace("traced");
    EXPECT_EQ(shown().last(), "traced");
    // The line written before OK keeps its old columns; the new settings apply only from the next
    // line on.
    EXPECT_TRUE(shown().first().endsWith("[INF] before")) << shown().first().toStdString();
    EXPECT_EQ(get_log_level(), LEVEL_TRACE) << "the process-wide level is not the dialog's";
    EXPECT_TRUE(panel->is_enabled());

    dialog = open();
    // Index 0 is strict enough that, after OK, a warning is no longer shown while an error still
    // is.
    combo(dialog, 0)->setCurrentIndex(0);
    press(dialog, "OK");
    vx::pp_warn("warned");
    vx::pp_error("failed");
    EXPECT_EQ(shown().last(), "failed");
    EXPECT_NE(shown()[shown().size() - 2], "warned");
}

TEST_F(DialogOptionTest, FontSizesOutsideTheChoiceAreKept) {
    // 20 is not one of the combo's choices, so the combo shows "8", yet OK without touching it
    // keeps 20.
    panel->set_font_size(20);
    GDialogOption* dialog = open();
    EXPECT_EQ(combo(dialog, 1)->currentText(), "8");
    press(dialog, "OK");
    EXPECT_EQ(panel->get_log_config().fontSize, 20u);
    EXPECT_EQ(fired.front(), "font:20");

    dialog = open();
    // Index 3 selects font size 11, as the debug line confirms.
    combo(dialog, 1)->setCurrentIndex(3);
    EXPECT_EQ(at(LEVEL_DEBUG).back(), "GDialogOption....fontSize:11");
    click_box(dialog, "Scroll Left Auto");
    // Only the events of the coming OK are compared.
    fired.clear();
    press(dialog, "OK");
    EXPECT_EQ(fired, (std::vector<std::string>{"font:11", "scroll:true"}));
    EXPECT_TRUE(panel->get_log_config().autoScrollHorz);
}

TEST_F(DialogOptionTest, CancelAndClosingLeaveEverythingAsItWas) {
    // Runs once leaving through Cancel and once through close(); neither path may change the
    // config, fire listeners or store settings.
    for (const bool viaCancel : {true, false}) {
        const LogConfig before = panel->get_log_config();
        GDialogOption* dialog = open();
        combo(dialog, 0)->setCurrentIndex(0);
        combo(dialog, 1)->setCurrentIndex(8);
        // Every box is toggled and both combos are changed, so any leak of the edits would show.
        for (const char* text : {"Scroll Left Auto", "number", "time", "abs time", "log level", "thread", "micro seconds"}) {
            click_box(dialog, text);
        }
        log.clear();
        if (viaCancel) {
            press(dialog, "Cancel");
            // Cancel logs its own line before the destructor's.
            EXPECT_EQ(at(LEVEL_DEBUG), (std::vector<std::string>{"GDialogOption, Cancel", "GDialog::~GDialog"}));
        } else {
            QPointer<GDialogOption> guard(dialog);
            // Closing without a button logs only the destructor line.
            dialog->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(guard.isNull());
            EXPECT_EQ(at(LEVEL_DEBUG), std::vector<std::string>{"GDialog::~GDialog"});
        }
        EXPECT_EQ(panel->get_log_config().to_string(), before.to_string()) << viaCancel;
        EXPECT_TRUE(fired.empty());
        EXPECT_FALSE(vx::qt::GSettings::instance().contains(settingsKey));
    }
}

TEST_F(DialogOptionTest, TheEnableBitIsThePanels) {
    // With the panel disabled, OK must keep the panel's own enable bit rather than take one from
    // the dialog.
    panel->set_enabled(false);
    GDialogOption* dialog = open();
    press(dialog, "OK");
    EXPECT_FALSE(panel->is_enabled());
    EXPECT_FALSE(panel->get_log_config().is_enabled());
}

using DialogOptionDeathTest = DialogOptionTest;

TEST_F(DialogOptionDeathTest, ANullWindowOrAWindowWithoutLogPanelIsFatal) {
    // A null parent is caught in the constructor, reported as parent == NULL.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            GDialogOption dialog(nullptr);
        },
        testing::ExitedWithCode(1), "nullptr:parent == NULL\nvx/qt/dialogs/GDialogOption\n");
    // Here the constructor succeeds; the fatal check comes in ini, where the window has no log
    // panel.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            BareWindow bare;
            bare.setup();
            GDialogOption dialog(&bare);
            dialog.ini();
        },
        testing::ExitedWithCode(1), "nullptr:panLog == NULL\nvx/qt/dialogs/GDialogOption\n");
}

}  // namespace
