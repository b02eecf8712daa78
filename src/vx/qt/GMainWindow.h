#pragma once
// Base of every top-level window. A derived window builds its content in
// ini(); the base gives it a settings node per numbered window class that
// survives restarts (geometry, dock state, theme, font size, log options),
// the window's life events as listener lists, a post-initialisation hook, the
// theme and font-size switches, the on-screen log panel with its control row,
// the options menu and the base hot keys.
//
//   class Window : public vx::qt::GMainWindow {
//       void setup() override {
//           setup_node<vx::qt::WindowClazz<vx::qt::clazz::DurIdud2>>();
//           ini_standards();
//       }
//       void ini() override { ... gen_main_panel(vx::qt::GLAYOUT::VBOX) ... }
//   };

#include "vx/listener/Listener.h"
#include "vx/qt/BaseWindow.h"
#include "vx/qt/Layouter.h"
#include "vx/qt/WindowClazz.h"
#include "vx/qt/inline/StringSetter.h"
#include "vx/store/GNode.h"
#include "vx/tools/GSettings.h"

#include <QGestureEvent>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace vx::qt {

class GAction;
class GDock;
class GMainPanel;
class GPanel;
class GPanelLogView;
class GStatusBar;

/// Direction of a font step.
enum GUISCALE : unsigned int {
    SMALLER = 0,
    BIGGER = 1,
};

/// Window themes: a window theme of FOLLOW_APP uses the application's.
enum WINDOW_THEME : unsigned int {
    THEME_NORMAL = 0,
    THEME_DARK = 1,
    THEME_GREEN = 2,
    THEME_FOLLOW_APP = 3,
};

class GMainWindow : public BaseWindow, public StringSetter<BaseWindow> {
    Q_OBJECT
public:
    explicit GMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~GMainWindow() override;

    /// Takes the class id "CMainWindow" and runs ini_standards().
    virtual void setup();
    /// The settings name: the class id's complete name, else the object name.
    virtual QString get_object_name() const;
    /// Puts geometry, dock state and font size into the node and writes it.
    virtual void save_state();
    /// Theme, geometry, dock state and font size from the node.
    virtual void restore_state();
    virtual void on_log_options();
    virtual QString get_type_name();
    /// The row with the options button and the log panel's three buttons.
    virtual GPanel* log_panel_control_icons(GPanel* parent, const QString& text, const QString& toolTip);
    virtual void setup_base_hotkeys();
    virtual void on_new_window();
    virtual void on_toggle_fullscreen();
    virtual void on_close();
    virtual void on_open();
    /// Switches the log panel on or off.
    virtual void on_logger();
    virtual void on_help();
    virtual void on_select_all();
    virtual QString to_string() const;
    /// Takes every log panel of the window out of the log.
    virtual void cleanup();
    /// Builds the window's content.
    virtual void ini() = 0;
    /// ini, restore_state, the theme adaptations, the base hot keys, and
    /// post_ini queued for the event loop.
    virtual void ini_standards();
    virtual void post_ini();
    virtual void on_menu_options();
    virtual void on_reset_config_and_quit();
    virtual void on_gesture_event(QGestureEvent* event);
    virtual void do_layout_all(LayoutEvent& event);
    /// Called after every palette change with the effective theme.
    virtual void on_change_theme(unsigned int theme);
    virtual void adapt_icons_to_theme();
    virtual void adapt_log_view();
    virtual void adapt_themes();

    /// Gives the window a numbered class id and loads its settings node.
    template <typename CLAZZ>
    void setup_node() {
        delete class_id;
        class_id = new CLAZZ();
        node = GSettings::instance().get_window_node(get_object_name());
    }

    /// Shows the window at the rectangle of the command-line option "__bounds".
    void show();

    /// Logs, then writes the node (with `withLog` after storing the log
    /// panel's configuration in it as "log").
    void sync_win_settings(bool withLog);

    // Themes: 0 normal, 1 dark, 2 green, 3 follow the application.
    void set_theme(unsigned int theme);
    /// The theme restore_state uses while the node holds none; 0 to 2 only.
    void set_theme_default(unsigned int theme);
    void on_rotate_themes();
    /// The effective theme: the window's, or the application's for 3.
    unsigned int get_theme() const;
    QString get_theme_string() const;
    bool is_theme_normal() const;
    bool is_theme_dark() const;
    bool is_theme_green() const;
    static bool is_theme_normal(QWidget* widget);
    static bool is_theme_dark(QWidget* widget);
    static bool is_theme_green(QWidget* widget);
    bool has_its_own_palette() const;
    void unset_palette();

    /// Clamped to 8 to 20 points.
    void set_font_size(int size);
    void gui_scale(GUISCALE direction);

    /// Creates the window's one log panel in a panel or splitter.
    GPanelLogView* gen_log_panel(QWidget* parent);
    GPanelLogView* get_panel_log_view();
    bool is_logger_visible() const;
    bool is_logPanel_enabled() const;
    /// log_panel_control_icons with text buttons.
    GPanel* log_panel_control(GPanel* parent, const QString& text);

    /// An action of the window with the shortcut; its trigger listener is
    /// the caller's to bind.
    GAction* gen_action(const QString& keys);
    GAction* gen_action(const QKeySequence& keys);

    GMainPanel* gen_main_panel(GLAYOUT kind);
    GPanel* get_main_panel() const;
    GMenuBar* gen_menu_bar();
    GStatusBar* gen_status_bar();
    GDock* gen_dock(const QString& name, const QString& title, Qt::DockWidgetAreas areas);

    std::vector<QWidget*> get_children(bool visibleOnly) const;
    QList<QWidget*> get_all_widgets() const;

    /// With an empty name the first descendant of type T; with a name the
    /// first of that object name and type.
    template <typename T>
    T* find_widget(const QString& name) const {
        const QList<T*> hits = name.isEmpty() ? findChildren<T*>() : findChildren<T*>(name);
        if (hits.isEmpty()) {
            return nullptr;
        }
        if (!name.isEmpty() && hits.size() > 1) {
            log_many_hits(name, hits.size());
        }
        return hits.first();
    }

    /// The main window that contains the widget, or null.
    static GMainWindow* from_widget(QWidget* widget);

    void set_delete_on_close(bool on);
    bool is_delete_on_close() const;

    vx::Listener<bool> listener_activation;
    vx::Listener<vx::NO_PAYLOAD> listener_minimized;
    vx::Listener<vx::NO_PAYLOAD> listener_maximized;
    vx::Listener<vx::NO_PAYLOAD> listener_fullscreen;
    vx::Listener<vx::NO_PAYLOAD> listener_normal;
    /// First resize, queued.
    vx::Listener<vx::NO_PAYLOAD> listener_resized;
    /// End of the close event.
    vx::Listener<vx::NO_PAYLOAD> listener_closed;
    vx::Listener<bool> listener_log_enabled;
    /// The palette changed; payload the effective theme.
    vx::Listener<unsigned int> listener_theme_changed;
    /// Called first by the close event when set.
    std::function<void()> close_hook;
    vx::store::GNode node;
    /// Called by post_ini() when set.
    std::function<void()> post_ini_hook;
    /// Made by gen_log_panel; a child widget, not owned here. Guarded: a new
    /// main panel takes the old one and the log panel in it along.
    QPointer<GPanelLogView> log_panel;
    bool resize_seen = false;
    unsigned int theme = THEME_NORMAL;
    BaseWindowClazz* class_id = nullptr;
    bool shown = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static void log_many_hits(const QString& name, qsizetype hits);
    void store_log_config();
    /// Switches the log panel and tells listener_log_enabled.
    void set_log_enabled(bool on);
    GPanel* gen_log_control_row(GPanel* parent, const QString& text, const QString& toolTip, bool icons);
};

}  // namespace vx::qt
