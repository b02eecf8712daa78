// The game window's hot keys, its options menu, the invitation page and the
// offline hint.

#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Window.h"
#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GMenu.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/dialogs/GMessageBox.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/str/xprint.h"

#include <utility>

namespace kestrun::v5 {

using vx::qt::GAction;
using vx::qt::GMenu;
using vx::str::qprintF;

namespace {

// Width handed to the options menu and to each of its sub-menus.
constexpr unsigned int kMenuWidth = 150;

/// Travel time hot keys, slow to fast.
constexpr std::pair<const char*, int> kTravelKeys[] = {
    {"Ctrl+1", 10000}, {"Ctrl+2", 5000}, {"Ctrl+3", 3000}, {"Ctrl+4", 2000}, {"Ctrl+5", 1600},
    {"Ctrl+6", 1000},  {"Ctrl+7", 700},  {"Ctrl+8", 500},  {"Ctrl+9", 200},  {"Ctrl+0", 100},
};

// Travel Time menu entries in ms; the one equal to playField->tm_travel() is shown checked. Every
// time in kTravelKeys (10000 down to 100) is in this list, so a time set by hot key still has its
// entry checked.
constexpr int kTravelTimes[] = {100, 200, 300, 400, 500, 700, 1000, 1200, 1400, 1600, 1800, 2000, 3000, 4000, 5000, 10000};
// Refresh Rate entries in ms, matched against playField->timer.interval(); an interval not in this
// list leaves no entry checked.
constexpr int kRefreshRates[] = {10, 16, 20, 25, 30, 33, 40, 50, 80, 100, 150, 200, 250, 300};

}  // namespace

void Window::setup_base_hotkeys() {
    // The base class's hot keys come first; the game's own are added on top.
    vx::qt::GMainWindow::setup_base_hotkeys();

    // A paddle key: with Ctrl it steers the other paddle, which only the
    // offline game on one machine allows.
    const auto bind_paddle = [this](const char* keys, Qt::Key key, bool ctrl) {
        gen_action(QString::fromLatin1(keys))->listener_triggered = [this, keys, key, ctrl] {
            // Ctrl+Up and Ctrl+Down are dropped while connected; the plain arrows always go
            // through.
            if (ctrl && is_connected()) {
                return;
            }
            vx::pp(keys);
            const QKeyEvent event(QEvent::KeyPress, key, ctrl ? Qt::ControlModifier : Qt::NoModifier, QString());
            send_key_event(event);
        };
    };
    bind_paddle("Up", Qt::Key_Up, false);
    bind_paddle("Ctrl+Up", Qt::Key_Up, true);
    bind_paddle("Down", Qt::Key_Down, false);
    bind_paddle("Ctrl+Down", Qt::Key_Down, true);

    gen_action(QStringLiteral("Space"))->listener_triggered = [this] {
        vx::pp("Space");
        on_start_stop();
    };
    gen_action(QStringLiteral("Escape"))->listener_triggered = [this] {
        vx::pp("Escape");
        on_exit_fullscreen_mode();
    };
    gen_action(QStringLiteral("F11"))->listener_triggered = [this] {
        vx::pp("F11");
        vx::qt::toggle_full_screen(this, false);
    };
    for (const auto& [keys, ms] : kTravelKeys) {
        // A structured binding cannot be captured by a C++17 lambda, so ms is copied in through an
        // init-capture.
        gen_action(QString::fromLatin1(keys))->listener_triggered = [this, ms = ms] { set_travel_time(ms); };
    }
}

void Window::on_menu_options() {
    // The menu is built anew on each call, so every checked state below is read from the current
    // settings at opening time.
    GMenu* menu = GMenu::gen_menu(this, kMenuWidth);
    if (playField->is_state_offline()) {
        menu->gen_label(QStringLiteral("OFFLINE MODE"));
    }
    if (playField->is_state_CONNECTED1()) {
        // The label names the side held now; on_switch_side is left to perform the change.
        const bool left = playField->sideOwn == vx::math::ORIENT2D::LEFT;
        GAction* side = menu->gen_action(left ? QStringLiteral("Switch side LEFT => RIGHT")
                                              : QStringLiteral("Switch side RIGHT => LEFT"),
                                         false, false, true, 0);
        side->listener_triggered = [this] { on_switch_side(); };
        menu->gen_separator();
    }

    // Sound is both stored in node, so it persists, and applied to the play field at once.
    menu->gen_action(QStringLiteral("Sound"), true, playField->flagSound, true, 0)->listener_triggered_checked =
        [this](const bool& on) {
            node.set(QStringLiteral("sound"), on);
            playField->flagSound = on;
        };
    // The check mark comes from the stored setting (default false), not from whether panControl is
    // visible now.
    menu->gen_action(QStringLiteral("Chat Panel"), true, node.get<bool>(QStringLiteral("chatPanel"), false), true, 0)
        ->listener_triggered_checked = [this](const bool& on) {
        node.set(QStringLiteral("chatPanel"), on);
        panControl->setVisible(on);
    };

    vx::pp("Window::on_menu_options, flagGui:$, cfg: ($)", is_logPanel_enabled(),
                   log_panel ? log_panel->logConfig.to_string() : QString());

    GMenu* travel = menu->gen_sub_menu(QStringLiteral("Travel Time (speed)"), kMenuWidth);
    for (const int ms : kTravelTimes) {
        travel->gen_action(qprintF("$", ms), true, ms == playField->tm_travel(), true, 0)->listener_triggered =
            [this, ms] { set_travel_time(ms); };
    }
    menu->gen_separator();

    GMenu* themes = menu->gen_sub_menu(QStringLiteral("Theme"), kMenuWidth);
    const std::pair<const char*, bool> themeEntries[] = {
        {"Normal", is_theme_normal()}, {"Dark", is_theme_dark()}, {"Green", is_theme_green()}};
    // The index passed to set_theme follows the order of themeEntries: 0 Normal, 1 Dark, 2 Green.
    for (unsigned int theme = 0; theme < 3; ++theme) {
        themes->gen_action(QString::fromLatin1(themeEntries[theme].first), true, themeEntries[theme].second, true, 0)
            ->listener_triggered = [this, theme] { set_theme(theme); };
    }
    themes->gen_separator();

    GMenu* fonts = menu->gen_sub_menu(QStringLiteral("Font-Size"), kMenuWidth);
    for (const unsigned int size : fontSizes) {
        fonts->gen_action(qprintF("$", size), true, size == playField->fontSize, true, 0)->listener_triggered =
            [this, size] {
                // Unlike the refresh rate, the font size is both applied and stored in node.
                playField->fontSize = size;
                node.set(QStringLiteral("fontSize"), size);
                playField->update();
            };
    }
    menu->gen_separator();

    GMenu* system = menu->gen_sub_menu(QStringLiteral("System"), kMenuWidth);
    system->gen_action(QStringLiteral("Logging"), true, is_logPanel_enabled(), true, 0)->listener_triggered_checked =
        [this](const bool& on) {
            vx::pp("Window::on_menu_log, flag:$", on);
            // Without a log panel there is no config to store, but the event still fires and the
            // settings are still synced.
            if (log_panel) {
                log_panel->set_enabled(on);
                node.set_pod(QStringLiteral("log"), log_panel->logConfig);
            }
            listener_log_enabled.fire_event(on, vx::FIRE_EVENT::DIRECT);
            vx::qt::GApp::sync_app_settings(true);
        };
    // The fourth argument is is_logPanel_enabled() where the other entries pass true, tying Log
    // Options to the Logging state.
    system->gen_action(QStringLiteral("Log Options"), false, false, is_logPanel_enabled(), 0)->listener_triggered =
        [this] { on_log_options(); };
    system->gen_separator();
    GMenu* refresh = system->gen_sub_menu(QStringLiteral("Refresh Rate"), kMenuWidth);
    for (const int ms : kRefreshRates) {
        refresh->gen_action(qprintF("$", ms), true, ms == playField->timer.interval(), true, 0)->listener_triggered =
            [this, ms] {
                vx::pp("Window::on_delay_refresh_set, val:$", ms);
                // Only the timer changes; the rate is not written to node.
                playField->timer.setInterval(ms);
            };
    }

    // In a sandbox the menu opens 150 pixels off the mouse position.
    menu->show_at_mouse_pos(vx::os::is_sandboxed() ? -150 : 0);
}

void Window::on_show_invitation() {
    vx::pp("Window::on_show_invitation");
    // The invitation says the player is online: only once the server
    // welcomed the login. Until then the play page stays, with a hint.
    if (!flagLoggedIn) {
        vx::pp("Window::on_show_invitation, no invitation: the login is not welcomed yet");
        // Marks the running attempt for the field, so its step shows as a hint there until
        // end_attempt clears it.
        show_attempt_on_field();
        return;
    }
    const QStringList ahead = roster.ahead_of(user);
    // With nobody ahead in the roster the plain invitation shows; otherwise the text names those
    // waiting ahead of this user.
    labelInvitation->setText(ahead.isEmpty() ? texts::invitation(me) : texts::waiting_behind_invitation(me, ahead));
    panStacked->show_stacked_widget(panInvitation);
}

void Window::show_offline_player_mode() {
    vx::pp("Window::show_offline_player_mode");
    // Cleared before the box opens; the answer that is stored in node decides whether the hint
    // appears again.
    flagSeeOfflineHintAgain = false;
    auto* box = vx::qt::GMessageBox::ask_yes_no(this, QStringLiteral("Info offline mode"),
                                                texts::offline_hint(vx::os::is_touch_device()), QMessageBox::Question);
    // Shared by both buttons: each stores its choice, syncs the settings and queues on_start_stop,
    // so the game starts whichever answer is given.
    const auto answer = [this](bool again, const char* line) {
        vx::pp_info(line);
        node.set(QStringLiteral("flagSeeOfflineHintAgain"), again);
        vx::qt::GApp::sync_app_settings(true);
        queue_call(&Window::on_start_stop);
    };
    box->listener_accepted = [answer] { answer(true, "OFFLINE INFO AGAIN"); };
    box->listener_rejected = [answer] { answer(false, "OFFLINE INFO STOPP"); };
}

}  // namespace kestrun::v5
