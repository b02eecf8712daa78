#pragma once
// The application object of every program on the toolkit. Its constructor
// brings the core library up in a fixed order (numeric locale, record meta
// type, command line, logging, banner), installs the application-wide event
// filter and republishes the filter's touch gestures; its statics hold the
// application's settings node and the parsed command line.
//
//   vx::qt::GApp::prepare_settings(organisation, 110, true, vx::os::get_program_name_qs());
//   vx::qt::GApp app(argc, argv, nullptr);

#include "vx/listener/Listener.h"
#include "vx/qt/guitools/GDim.h"
#include "vx/store/GArgv.h"
#include "vx/store/GNode.h"

#include <QApplication>
#include <QPointF>
#include <QString>

#include <set>
#include <vector>

namespace vx::qt {

class EventFilter;
class GMainWindow;
class GApp;

/// The application object; set by its constructor, cleared by its destructor.
extern GApp* gApp;
/// The application-wide event filter, a child of the application object.
extern EventFilter* filter;
/// The program's own version, 0.0.0 unless set_app_version ran.
extern unsigned int versionAppMajor;
extern unsigned int versionAppMinor;
extern unsigned int versionAppPatch;

class GApp : public QApplication {
    Q_OBJECT
public:
    /// Names the settings store and checks its configuration version, then
    /// loads the application node. Runs before the application object exists
    /// and before anything else touches the store.
    static void prepare_settings(const QString& organisation, unsigned int configVersion, bool clearIfOlder,
                                 const QString& applicationName);

    /// Qt takes its own options out of argc/argv first. A null `arguments`
    /// parses what is left into GApp::argv; &GApp::argv means it is parsed
    /// already; any other command line is copied into GApp::argv.
    GApp(int& argc, char** argv, vx::store::GArgv* arguments);
    ~GApp() override;

    /// Writes the application node and, with `withWindows`, the node of
    /// every visible main window.
    static void sync_app_settings(bool withWindows);
    /// The main windows among the top-level widgets, in Qt's order.
    static std::vector<GMainWindow*> get_windows(bool visibleOnly);
    static vx::store::GNode& get_node();
    /// The three information lines of the start-up banner.
    static void show_basic_env();

    static void set_app_version(unsigned int major, unsigned int minor, unsigned int patch);
    static bool has_app_version();
    /// "major.minor.patch".
    static QString get_app_version();
    static QString get_app_name();

    /// Only matters before construction.
    static void set_Locale_C(bool on);
    static bool is_Locale_C();
    static void set_GL_Share_context(bool on);
    static bool is_GL_Share_context();
    /// Qt wants this before the application object exists.
    static void set_share_gl_context(bool on);
    static void basic_gl_init();

    /// Forgets the touch gesture in progress.
    static void reset_touch_automat();
    EventFilter* get_event_filter() const;

    /// Applies an application theme when it differs from the one applied last.
    void set_theme(unsigned int theme);

    /// Registers a window; it leaves the set again when it closes.
    void add_window(GMainWindow* window);
    /// False when the window was not registered.
    bool remove_window(GMainWindow* window);

    /// Clears the whole settings store and ends the event loop.
    static void reset_settings_and_quit();

    vx::Listener<int> listener_pan;
    vx::Listener<float> listener_zoom;
    vx::Listener<float> listener_rotate;
    vx::Listener<QPointF> listener_delta;
    /// A window's theme changed, logging was switched or a splitter moved.
    vx::Listener<vx::NO_PAYLOAD> listener_ui_changed;
    vx::Listener<GMainWindow*> listener_window_removed;
    dim::GOrientationDetector orientation_detector;
    /// Windows registered with add_window; not owned.
    std::set<GMainWindow*> windows;
    unsigned int theme = 0;
    unsigned int theme_applied = 0;

    static vx::store::GNode nApp;
    static vx::store::GArgv argv;
    static bool flagLocaleC;
    static bool flagShareGLContext;
};

}  // namespace vx::qt

/// Writes the application's and the visible windows' settings; a plain
/// external name for hosts that save on their own schedule.
extern "C" void sync_settings();
