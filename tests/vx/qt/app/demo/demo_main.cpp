// Settings demonstration: opens main windows of one window class, changes
// what the command line asks for, prints one "REPORT" line per window and
// closes them all, so that a second run shows what the first one stored.
//
//   settings_demo [--windows N] [--theme T] [--font P] [--hide_dock]
//                 [--hide I] [--reset] [--__bounds x,y,w,h]
//
// --hide I hides window I before the others close (its node is then not
// written); --reset presses the reset hot key Ctrl+Alt+Q of the first window.

#include "DemoWindow.h"

#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GDock.h"
#include "vx/qt/guitools/GGui.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using vx::qt::GApp;

int option_int(const char* key, int def) {
    bool ok = false;
    const int value = GApp::argv.get<QString>(QString::fromLatin1(key), QString()).toInt(&ok);
    return ok ? value : def;
}

bool has_option(const char* key) { return GApp::argv.contains(QString::fromLatin1(key)); }

void press_reset_hot_key(vx::qt::GMainWindow* window) {
    const QKeySequence reset(QStringLiteral("Ctrl+Alt+Q"));
    for (QAction* action : window->actions()) {
        if (action->shortcut() == reset) {
            action->trigger();
            return;
        }
    }
}

void run_script(const std::vector<std::unique_ptr<vx::demo::DemoWindow>>& windows) {
    vx::demo::DemoWindow* first = windows.front().get();
    // Hidden first: a theme change writes the nodes of the visible windows.
    const int hidden = option_int("hide", -1);
    if (hidden >= 0 && hidden < static_cast<int>(windows.size())) {
        windows[static_cast<std::size_t>(hidden)]->hide();
    }
    if (has_option("theme")) {
        first->set_theme(static_cast<unsigned int>(option_int("theme", 0)));
    }
    if (has_option("font")) {
        first->set_font_size(option_int("font", 10));
    }
    if (has_option("hide_dock")) {
        first->dock->hide();
    }
    if (has_option("reset")) {
        press_reset_hot_key(first);
        return;
    }
    for (const auto& window : windows) {
        std::printf("REPORT %s\n", window->report().toUtf8().constData());
    }
    std::fflush(stdout);
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    GApp::prepare_settings(QStringLiteral("kestrun-demo"), 110, true, vx::os::get_program_name_qs());
    GApp app(argc, argv, nullptr);
    vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));

    std::vector<std::unique_ptr<vx::demo::DemoWindow>> windows;
    const int count = std::max(1, option_int("windows", 1));
    for (int i = 0; i < count; ++i) {
        auto window = std::make_unique<vx::demo::DemoWindow>();
        window->resize(640, 480);
        window->setup();
        window->show();
        windows.push_back(std::move(window));
    }
    QTimer::singleShot(0, &app, [&windows]() { run_script(windows); });
    const int rc = GApp::exec();
    windows.clear();
    return rc;
}
