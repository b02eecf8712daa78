/*
 * Runs the application object: construction sets the numeric locale, registers the stored value
 * type, takes the arguments, configures the log and installs an event filter whose touch gestures
 * are re-fired through the application's own listeners. Settings flow through the static node
 * nApp: prepare_settings loads it, sync_app_settings writes it back together with the visible
 * windows' settings, and destruction writes the store out. The globals gApp and filter point to
 * the live application and its filter and are cleared at destruction. prepare_settings sets the
 * store's names, so it has to run before the constructor first touches GSettings.
 */
#include "vx/qt/GApp.h"

#include "vx/log/GLogConfigure.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/event/EventFilter.h"
#include "vx/qt/GThemes.h"
#include "vx/store/GType.h"
#include "vx/tools/GSettings.h"

#include <QMetaObject>
#include <QMetaType>
#include <QPointer>
#include <QWindow>

#include <clocale>

namespace vx::qt {

// Set by the constructor and cleared by the destructor.
GApp* gApp = nullptr;
EventFilter* filter = nullptr;
// All three at zero count as "no version set" for has_app_version.
unsigned int versionAppMajor = 0;
unsigned int versionAppMinor = 0;
unsigned int versionAppPatch = 0;

vx::store::GNode GApp::nApp;
vx::store::GArgv GApp::argv;
bool GApp::flagLocaleC = true;
bool GApp::flagShareGLContext = false;

namespace {

/// Re-fires one of the automaton's gestures through the application's list.
template <typename T>
void republish(vx::Listener<T>& from, vx::Listener<T>& to) {
    // The lambda keeps `to` by reference and fires it directly, without queueing.
    from += [&to](const T& value) { to.fire_event(value, vx::FIRE_EVENT::DIRECT); };
}

}  // namespace

void GApp::prepare_settings(const QString& organisation, unsigned int configVersion, bool clearIfOlder,
                            const QString& applicationName) {
    // The store takes both names when it is created, at its first use below.
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(applicationName);
    GSettings& settings = GSettings::instance();
    // In debug mode the configuration is cleared on every start; otherwise it is checked against
    // `configVersion`, and `clearIfOlder` decides what happens to an older one.
    if (GSettings::flagDebug) {
        settings.clear_config();
    } else {
        settings.check_update_config(configVersion, clearIfOlder);
    }
    // A working copy; sync_app_settings writes it back to the store.
    nApp = settings.get_app_node();
}

GApp::GApp(int& argc, char** argv, vx::store::GArgv* arguments) : QApplication(argc, argv) {
    // The "C" numeric locale keeps '.' as the decimal point in C library number formatting and
    // parsing whatever the user's locale.
    if (flagLocaleC) {
        std::setlocale(LC_NUMERIC, "C");
    }
    // Qt writes the type's name into every stored value and finds the type by
    // either name when reading: neither may change.
    qRegisterMetaType<vx::store::GType>();
    qRegisterMetaType<vx::store::GType>("virn::store::GType");
    gApp = this;

    // Three cases: no arguments parses argc/argv into the static; another object is copied in; the
    // static itself is left as it is, which avoids self-assignment.
    if (arguments == nullptr) {
        GApp::argv.set_arguments(argc, argv);
        GApp::argv.parse();
    } else if (arguments != &GApp::argv) {
        GApp::argv = *arguments;
    }
    // The log is configured before show_basic_env writes its first lines.
    vx::log::configure(argc, argv, true);
    show_basic_env();

    // A normal quit saves the app node and every visible window.
    connect(this, &QCoreApplication::aboutToQuit, this, []() { sync_app_settings(true); });
    if (vx::os::is_sandboxed()) {
        // A sandboxed app may be killed once it is in the background.
        connect(this, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationInactive) {
                sync_app_settings(true);
            }
        });
        connect(this, &QGuiApplication::focusWindowChanged, this, [](QWindow* window) {
            // A null focus window means focus has left all of the application's windows.
            if (window == nullptr) {
                sync_app_settings(true);
            }
        });
    }

    // Parented to the application; the global pointer serves reset_touch_automat and
    // get_event_filter.
    filter = new EventFilter(this);
    installEventFilter(filter);
    event::GTouchAutomat& automat = filter->automat;
    republish(automat.listener_pan, listener_pan);
    republish(automat.listener_delta, listener_delta);
    republish(automat.listener_zoom, listener_zoom);
    republish(automat.listener_rotate, listener_rotate);
}

// A pointer left to a destroyed application would be followed by the next
// queued call or settings write; nothing can use it after this point.
GApp::~GApp() {
    // The windows' last settings came after the event loop's last pass.
    GSettings::instance().write_out();
    // Settings are written before the globals are cleared.
    removeEventFilter(filter);
    filter = nullptr;
    gApp = nullptr;
}

void GApp::show_basic_env() {
    vx::pp_info("VIRN/SELQ:$, $", vx::get_virn_SELQ_version(), vx::get_build_timestamp());
    // Reading the version here creates the settings store if nothing has used it yet.
    const unsigned int config = GSettings::instance().get_version();
    if (has_app_version()) {
        vx::pp_info("$, version:$, config:$", vx::os::get_program_name(), get_app_version(), config);
    } else {
        vx::pp_info("$, config:$", vx::os::get_program_name(), config);
    }
    // The Qt the program was compiled against, not the library found at run time.
    vx::pp_info("$ / Qt:$", vx::os::get_os_name(), QT_VERSION_STR);
}

void GApp::sync_app_settings(bool withWindows) {
    // The app node is written first; the windows follow only when `withWindows` is set.
    GSettings::instance().set_app_node(nApp);
    if (!withWindows) {
        return;
    }
    for (GMainWindow* window : get_windows(true)) {
        window->sync_win_settings(false);
    }
}

std::vector<GMainWindow*> GApp::get_windows(bool visibleOnly) {
    std::vector<GMainWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Top-level widgets that are not GMainWindow are skipped.
        auto* window = dynamic_cast<GMainWindow*>(widget);
        if (window != nullptr && (!visibleOnly || window->isVisible())) {
            found.push_back(window);
        }
    }
    return found;
}

vx::store::GNode& GApp::get_node() { return nApp; }

void GApp::set_app_version(unsigned int major, unsigned int minor, unsigned int patch) {
    versionAppMajor = major;
    versionAppMinor = minor;
    versionAppPatch = patch;
}

// A version of exactly 0.0.0 reads as unset and is not shown by show_basic_env.
bool GApp::has_app_version() { return versionAppMajor != 0 || versionAppMinor != 0 || versionAppPatch != 0; }

QString GApp::get_app_version() {
    return str::qprintF("$.$.$", versionAppMajor, versionAppMinor, versionAppPatch);
}

QString GApp::get_app_name() { return vx::os::get_program_name_qs(); }

void GApp::set_Locale_C(bool on) { flagLocaleC = on; }

bool GApp::is_Locale_C() { return flagLocaleC; }

void GApp::set_GL_Share_context(bool on) { flagShareGLContext = on; }

bool GApp::is_GL_Share_context() { return flagShareGLContext; }

// Unlike set_GL_Share_context, which only stores a flag, this sets the Qt attribute itself; Qt
// reads it when the application object is created.
void GApp::set_share_gl_context(bool on) { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, on); }

void GApp::basic_gl_init() {}

void GApp::reset_touch_automat() {
    if (filter != nullptr) {
        filter->automat.reset_state();
    }
}

EventFilter* GApp::get_event_filter() const { return filter; }

// The theme is applied only when it differs from the last one applied, so repeating the same
// request does nothing.
void GApp::set_theme(unsigned int requested) {
    theme = requested;
    if (theme != theme_applied) {
        themes::apply_the_theme(theme);
        theme_applied = theme;
    }
}

void GApp::add_window(GMainWindow* window) {
    if (window == nullptr) {
        vx::nullPointerHandling("vx/qt/GApp", 270, "win == NULL");
    }
    // A second add of the same window returns early, so its close listener is attached only once.
    if (!windows.insert(window).second) {
        return;
    }
    // The QPointer skips the removal when the application is already gone by the time the window
    // closes.
    window->listener_closed += [app = QPointer<GApp>(this), window]() {
        vx::pp("GApp::add_window, win is going to be destroyed:$", window->to_string());
        if (app != nullptr) {
            app->remove_window(window);
        }
    };
}

bool GApp::remove_window(GMainWindow* window) {
    if (window == nullptr) {
        vx::nullPointerHandling("vx/qt/GApp", 286, "win == NULL");
    }
    vx::pp("GApp::remove_window, remove win:$", window->to_string());
    // A window that was never added, or was already removed, gives false and fires no event, so
    // listener_window_removed fires once per added window.
    if (windows.erase(window) == 0) {
        return false;
    }
    listener_window_removed.fire_event(window, vx::FIRE_EVENT::DIRECT);
    return true;
}

void GApp::reset_settings_and_quit() {
    vx::pp("GApp::reset_settings_and_quit");
    // The store is cleared before the event loop is asked to quit.
    GSettings::instance().clear_config();
    QCoreApplication::quit();
}

}  // namespace vx::qt

// C linkage lets code outside C++ save the app node and every visible window.
extern "C" void sync_settings() { vx::qt::GApp::sync_app_settings(true); }
