/*
 * Builds and runs the game. The settings are prepared before the application object exists,
 * signals are turned into a clean quit, and the start values are read from the arguments. The
 * window is then built, sized, set up and shown, and the return value is that of the event loop.
 */
#include "kestrun/v5/StartUp.h"

#include "kestrun/v5/GameConfig.h"
#include "kestrun/v5/QuitOnSignal.h"
#include "kestrun/v5/SettingsAfterFirstFrame.h"
#include "kestrun/v5/StartUpPreload.h"
#include "kestrun/v5/StartValues.h"
#include "kestrun/v5/Window.h"
#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/tools/GSettings.h"

#include <QPointer>

namespace kestrun::v5 {

namespace {

constexpr unsigned int kConfigVersion = 110;

}  // namespace

int run_game(int argc, char** argv, const Edition& edition) {
    brelk::install_filter_WASM_bla_bla();
    // Made first, and waited on only just before the window's setup, so that the application and
    // window are built in between.
    StartUpPreload preload;
    vx::qt::GApp::prepare_settings(config::organisation(), kConfigVersion, true, vx::os::get_program_name_qs());
    vx::qt::GApp app(argc, argv, nullptr);
    // Made after the application, since its socket notifier is served by the event loop that exec
    // runs.
    QuitOnSignal quitOnSignal;

    const StartValues start = StartValues::read(vx::qt::GApp::argv, edition.defaultUser);
    vx::pp("user '$'", start.user);
    // Buttons look their icons up below the prefix while they are built.
    vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));

    Window window;
    // A local that outlives exec, so any store write still held back is sent when run_game
    // returns.
    SettingsAfterFirstFrame settingsAfterFirstFrame(vx::qt::GSettings::instance(), window);
    window.flagCheckPasswordLength = edition.checkPasswordLength;
    // The guard turns an orientation change that arrives after the window is gone into no call.
    app.orientation_detector.listener_orientation += [guard = QPointer<Window>(&window)](const Qt::Orientation&) {
        if (guard) {
            guard->check_playfield_size();
        }
    };
    window.set_theme_default(1);
    window.post_ini_hook = [&window, start]() {
        window.post_after_ini(start.user, start.password, start.host, start.login);
    };
    // Desktops start at 800x600; other platforms start at 400x600.
    if (vx::os::is_desktop()) {
        window.resize(800, 600);
    } else {
        window.resize(400, 600);
    }
    preload.wait();
    window.setup();
    window.show();
    return QApplication::exec();
}

}  // namespace kestrun::v5
