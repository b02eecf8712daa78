/*
 * Base main window of the toolkit. setup prepares the window's settings node, then ini_standards
 * builds the content and restores theme, geometry, dock state and font size from that node;
 * closing writes them back and hands the node to GSettings. The theme field holds either a
 * concrete theme or THEME_FOLLOW_APP, and get_theme resolves the latter, so every theme query and
 * adaptation goes through get_theme. Size and font changes reach the main panel as LayoutEvents.
 * The single log panel, its control rows and the options menu are kept in step through
 * listener_log_enabled.
 */
#include "vx/qt/GMainWindow.h"

#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/BasicSlider.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GDock.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GMenu.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/components/GSplitter.h"
#include "vx/qt/components/GStatusBar.h"
#include "vx/qt/dialogs/GDialogOption.h"
#include "vx/qt/dialogs/GMessageBox.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/inline/GGui_inline.h"
#include "vx/qt/GThemes.h"
#include "vx/rnd/rnd.h"
#include "vx/store/GType.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QPinchGesture>
#include <QResizeEvent>
#include <QShowEvent>
#include <QUrl>

namespace vx::qt {

namespace {

/// Tells the application's listeners, after the current handler has returned.
void post_ui_changed() {
    // Deferred, so listeners run after the current handler. gApp is checked because the call can
    // run after the application object has gone and cleared it.
    invoke_later(
        []() {
            if (gApp != nullptr) {
                gApp->listener_ui_changed.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
            }
        },
        0);
}

}  // namespace

GMainWindow::GMainWindow(QWidget* parent, Qt::WindowFlags flags) : BaseWindow(parent, flags) {
    // Points the base window at this widget; the listener contexts are set to this window in the
    // same way.
    widget = this;
    listener_resized.context = this;
    listener_closed.context = this;
    setAcceptDrops(true);
    // A generated object name, used by get_object_name and to_string while class_id is null.
    setObjectName(vx::rnd::next_QString(8, true));
}

GMainWindow::~GMainWindow() {
    vx::pp("GMainWindow::~GMainWindow");
    // class_id belongs to the window and goes with it.
    delete class_id;
}

// ---------------------------------------------------------------- setup

void GMainWindow::setup() {
    // Must come before ini_standards, because restore_state reads theme, geometry, state and
    // pointSize from node.
    setup_node<WindowClazz<clazz::CMainWindow>>();
    ini_standards();
}

void GMainWindow::ini_standards() {
    // The content is built first. restoreState matches docks and toolbars by object name, so they
    // must exist already, and the adapt_ steps restyle the children found at this moment.
    ini();
    restore_state();
    adapt_icons_to_theme();
    adapt_log_view();
    adapt_themes();
    setup_base_hotkeys();
    // Dropped when the window goes first.
    QMetaObject::invokeMethod(this, &GMainWindow::post_ini, Qt::QueuedConnection);
}

void GMainWindow::post_ini() {
    if (post_ini_hook) {
        post_ini_hook();
    }
}

QString GMainWindow::get_object_name() const {
    // This name is the key under which sync_win_settings hands the node to GSettings.
    return class_id != nullptr ? class_id->get_complete_name() : objectName();
}

QString GMainWindow::get_type_name() { return QStringLiteral("GMainWindow"); }

QString GMainWindow::to_string() const {
    if (objectName().isEmpty()) {
        return QStringLiteral("GMainWindow");
    }
    return str::qprintF("GMainWindow@$", objectName());
}

void GMainWindow::show() {
    QWidget::show();
    // The command-line option __bounds is applied after showing, so it wins over the geometry that
    // restore_state set.
    if (!GApp::argv.contains(QStringLiteral("__bounds"))) {
        return;
    }
    const QString text = GApp::argv.get<QString>(QStringLiteral("__bounds"), QString());
    const QRect bounds = vx::convert::QRect_from_string(text, QRect(50, 50, 800, 600));
    vx::pp("__bounds, r:$", bounds);
    setGeometry(bounds);
}

// ---------------------------------------------------------------- settings node

void GMainWindow::save_state() {
    vx::pp("GMainWindow::save_state");
    node.set(QStringLiteral("geometry"), saveGeometry());
    // Version 0 must match the version passed to restoreState in restore_state.
    node.set(QStringLiteral("state"), saveState(0));
    node.set(QStringLiteral("pointSize"), font().pointSize());
    sync_win_settings(false);
}

void GMainWindow::restore_state() {
    // The current theme is the default, so a value set earlier with set_theme_default holds when
    // the node has no theme yet.
    theme = node.get<unsigned int>(QStringLiteral("theme"), theme);
    setPalette(themes::get_palette(theme));
    // Geometry and dock state are restored only on desktop. Empty arrays, as on a first run, are
    // skipped.
    if (vx::os::is_desktop()) {
        const QByteArray geometry = node.get<QByteArray>(QStringLiteral("geometry"), QByteArray());
        if (!geometry.isEmpty()) {
            restoreGeometry(geometry);
        }
        const QByteArray state = node.get<QByteArray>(QStringLiteral("state"), QByteArray());
        if (!state.isEmpty()) {
            restoreState(state, 0);
        }
    }
    const int current = font().pointSize();
    const int pointSize = node.get<int>(QStringLiteral("pointSize"), current);
    // Only sizes from 6 to 28 that differ from the current one are applied. With a pixel-sized
    // font, pointSize is -1 and the default is -1 as well, so nothing changes.
    if (pointSize >= 6 && pointSize <= 28 && pointSize != current) {
        QFont changed = font();
        changed.setPointSize(pointSize);
        setFont(changed);
    }
}

void GMainWindow::sync_win_settings(bool withLog) {
    vx::pp("GMainWindow::sync_win_settings");
    // The log configuration is copied into the node first, so the handed-over node carries it.
    if (withLog) {
        if (GPanelLogView* panel = get_panel_log_view()) {
            node.set_pod(QStringLiteral("log"), panel->logConfig);
        }
    }
    GSettings::instance().set_window_node(node, get_object_name());
}

void GMainWindow::cleanup() {
    // Detaches each log panel's appender before the window's widgets go.
    for (GPanelLogView* panel : findChildren<GPanelLogView*>()) {
        panel->remove_appender();
    }
}

// ---------------------------------------------------------------- window events

void GMainWindow::closeEvent(QCloseEvent* event) {
    vx::pp("GMainWindow::closeEvent");
    // The hook runs first. The close is always accepted, then settings are written, and
    // listener_closed fires last.
    if (close_hook) {
        close_hook();
    }
    event->accept();
    cleanup();
    save_state();
    sync_win_settings(false);
    listener_closed.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
}

void GMainWindow::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::PaletteChange:
            // Queued to this window, so the handler runs after the palette change has finished and
            // is dropped if the window goes first. get_theme resolves THEME_FOLLOW_APP into the
            // application's theme.
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    const unsigned int effective = get_theme();
                    on_change_theme(effective);
                    listener_theme_changed.fire_event(effective, vx::FIRE_EVENT::DIRECT);
                },
                Qt::QueuedConnection);
            break;
        case QEvent::WindowStateChange: {
            // The flags are tested one by one, so minimized and maximized can both fire. The
            // normal listener fires only when no state flag is set.
            const Qt::WindowStates state = windowState();
            if (state.testFlag(Qt::WindowMinimized)) {
                listener_minimized.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
            }
            if (state.testFlag(Qt::WindowMaximized)) {
                listener_maximized.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
            }
            if (state.testFlag(Qt::WindowFullScreen)) {
                listener_fullscreen.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
            } else if (state == Qt::WindowNoState) {
                listener_normal.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
            }
            break;
        }
        case QEvent::ActivationChange:
            listener_activation.fire_event(isActiveWindow(), vx::FIRE_EVENT::DIRECT);
            break;
        default:
            break;
    }
    BaseWindow::changeEvent(event);
}

void GMainWindow::resizeEvent(QResizeEvent* event) {
    BaseWindow::resizeEvent(event);
    // A drag resizes many times a second; the name is built only for a written line.
    if (vx::log::should_log(vx::log::LEVEL_TRACE)) {
        vx::pp_trace("GMainWindow::resizeEvent, @$, size:$", get_object_name(), event->size());
    }
    // listener_resized fires once, for the first resize, queued.
    if (!resize_seen) {
        resize_seen = true;
        listener_resized.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::QUEUED);
    }
    // Layout is passed on only after the first show. The third field is 0 from showEvent, 1 from
    // resizeEvent and 2 from set_font_size.
    if (shown) {
        LayoutEvent layout{size(), font().pointSize(), 1};
        do_layout_all(layout);
    }
}

void GMainWindow::showEvent(QShowEvent* event) {
    BaseWindow::showEvent(event);
    // Only the first show lays out; later shows leave the layout to the resizes.
    if (shown) {
        return;
    }
    shown = true;
    const int pointSize = font().pointSize();
    // A font set in pixels reports pointSize -1, so the pixel size is passed instead.
    LayoutEvent layout{size(), pointSize > 0 ? pointSize : font().pixelSize(), 0};
    do_layout_all(layout);
}

void GMainWindow::do_layout_all(LayoutEvent& event) {
    // get_main_panel warns and returns null when there is no central widget, and the layout is
    // then skipped.
    if (GPanel* panel = get_main_panel()) {
        panel->do_layout(event);
    }
}

void GMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted, and Qt delivers dropEvent only for a drag whose
    // enter event was accepted.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        vx::pp("GMainWindow::dragEnterEvent, URLs");
    }
}

void GMainWindow::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        vx::pp("GMainWindow::dropEvent, urls:$", urls.size());
        for (const QUrl& url : urls) {
            vx::pp(4, "GMainWindow::dropEvent, <<<$>>>", url.toLocalFile());
        }
    }
    event->acceptProposedAction();
}

// ---------------------------------------------------------------- base handlers

void GMainWindow::on_new_window() { vx::pp("GMainWindow::on_new_window - overwrite me"); }

void GMainWindow::on_toggle_fullscreen() { toggle_full_screen(this, false); }

void GMainWindow::on_close() { QWidget::close(); }

void GMainWindow::on_open() { vx::pp("GMainWindow::on_open"); }

void GMainWindow::on_select_all() { vx::pp("GMainWindow::on_select_all"); }

void GMainWindow::on_change_theme(unsigned int) {}

void GMainWindow::on_help() {
    GMessageBox::show_info(this, QStringLiteral("About VIRN"),
                           str::qprintF("VIRN/SELQ - v $", vx::get_virn_SELQ_version()));
}

void GMainWindow::on_reset_config_and_quit() {
    vx::pp("GMainWindow::on_reset_config_and_quit");
    GApp::reset_settings_and_quit();
}

void GMainWindow::on_gesture_event(QGestureEvent* event) {
    vx::pp("GMainWindow::on_gesture_event");
    if (QGesture* gesture = event->gesture(Qt::PinchGesture)) {
        const qreal factor = static_cast<QPinchGesture*>(gesture)->scaleFactor();
        vx::pp(4, "GMainWindow::on_gesture_event, scaleFactor:$", factor);
    }
}

// ---------------------------------------------------------------- content helpers

GMainPanel* GMainWindow::gen_main_panel(GLAYOUT kind) {
    // A second call logs an error but still proceeds. setCentralWidget then deletes the previous
    // central widget together with its children.
    if (dynamic_cast<GMainPanel*>(centralWidget()) != nullptr) {
        vx::pp_error("GMainWindow::gen_main_panel, already called!");
    }
    auto* panel = new GMainPanel(kind);
    setCentralWidget(panel);
    panel->setObjectName(QStringLiteral("main"));
    return panel;
}

GPanel* GMainWindow::get_main_panel() const {
    QWidget* central = centralWidget();
    if (central == nullptr) {
        vx::pp_warn("GMainWindow::get_main_panel, centralWidget() == nullpr");
        return nullptr;
    }
    auto* panel = dynamic_cast<GPanel*>(central);
    if (panel == nullptr) {
        vx::nullPointerHandling("vx/qt/GMainWindow", 1107, "pan == NULL");
    }
    return panel;
}

GMenuBar* GMainWindow::gen_menu_bar() {
    auto* bar = new GMenuBar();
    setMenuBar(bar);
    return bar;
}

GStatusBar* GMainWindow::gen_status_bar() {
    auto* bar = new GStatusBar();
    setStatusBar(bar);
    return bar;
}

GDock* GMainWindow::gen_dock(const QString& name, const QString& title, Qt::DockWidgetAreas areas) {
    auto* dock = new GDock();
    dock->setObjectName(name);
    dock->setWindowTitle(title);
    dock->setAllowedAreas(areas);
    // The dock always starts in the right area. Its object name lets restoreState find it again.
    addDockWidget(Qt::RightDockWidgetArea, dock);
    return dock;
}

std::vector<QWidget*> GMainWindow::get_children(bool visibleOnly) const {
    std::vector<QWidget*> found;
    // findChildren searches recursively, so nested widgets are included.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!visibleOnly || child->isVisible()) {
            found.push_back(child);
        }
    }
    return found;
}

QList<QWidget*> GMainWindow::get_all_widgets() const { return findChildren<QWidget*>(); }

void GMainWindow::log_many_hits(const QString& name, qsizetype hits) {
    vx::pp("GMainWindow::find_widget, return first found object '$' but we have $ hits", name, hits);
}

GMainWindow* GMainWindow::from_widget(QWidget* widget) {
    // Null when the widget's top-level window is not a GMainWindow, for example a dialog.
    return widget != nullptr ? dynamic_cast<GMainWindow*>(widget->window()) : nullptr;
}

void GMainWindow::set_delete_on_close(bool on) { setAttribute(Qt::WA_DeleteOnClose, on); }

bool GMainWindow::is_delete_on_close() const { return testAttribute(Qt::WA_DeleteOnClose); }

// ---------------------------------------------------------------- themes

void GMainWindow::set_theme(unsigned int requested) {
    // Values up to THEME_GREEN are concrete themes. An unknown value only logs an error and leaves
    // theme as it was, yet the node is still written and the adaptations still run.
    if (requested <= THEME_GREEN) {
        setPalette(themes::get_palette(requested));
        theme = requested;
    } else if (requested == THEME_FOLLOW_APP) {
        // The palette counts as not set by the window, so the application's
        // palette reaches it again.
        unset_palette();
        theme = requested;
    } else {
        vx::pp_error("GMainWindow::set_theme, theme:$ is unknow", requested);
    }
    node.set(QStringLiteral("theme"), theme);
    adapt_icons_to_theme();
    adapt_log_view();
    adapt_themes();
    // Writes the application node and that of every visible window, so a theme change survives a
    // crash.
    GApp::sync_app_settings(true);
    post_ui_changed();
}

void GMainWindow::set_theme_default(unsigned int requested) {
    // Changes only the field, with no palette and no storing, and ignores THEME_FOLLOW_APP. Before
    // restore_state it sets the fallback for a node without a theme.
    if (requested <= THEME_GREEN) {
        theme = requested;
    }
}

void GMainWindow::on_rotate_themes() {
    vx::pp("GMainWindow::on_rotate_themes");
    // Normal goes to Dark, Dark to Green, anything else to Normal. The resolved theme is used, so
    // a window following a dark application goes to Green and stops following.
    switch (get_theme()) {
        case THEME_NORMAL:
            set_theme(THEME_DARK);
            break;
        case THEME_DARK:
            set_theme(THEME_GREEN);
            break;
        default:
            set_theme(THEME_NORMAL);
            break;
    }
}

unsigned int GMainWindow::get_theme() const {
    return theme == THEME_FOLLOW_APP ? themes::get_theme_type() : theme;
}

QString GMainWindow::get_theme_string() const { return themes::theme_to_string(get_theme()); }

bool GMainWindow::is_theme_normal() const { return get_theme() == THEME_NORMAL; }

bool GMainWindow::is_theme_dark() const { return get_theme() == THEME_DARK; }

bool GMainWindow::is_theme_green() const { return get_theme() == THEME_GREEN; }

namespace {

bool window_theme_is(QWidget* widget, unsigned int theme) {
    const GMainWindow* window = GMainWindow::from_widget(widget);
    return window != nullptr && window->get_theme() == theme;
}

}  // namespace

bool GMainWindow::is_theme_normal(QWidget* widget) { return window_theme_is(widget, THEME_NORMAL); }

bool GMainWindow::is_theme_dark(QWidget* widget) { return window_theme_is(widget, THEME_DARK); }

bool GMainWindow::is_theme_green(QWidget* widget) { return window_theme_is(widget, THEME_GREEN); }

// Qt sets WA_SetPalette when a palette is set on the widget itself.
bool GMainWindow::has_its_own_palette() const { return testAttribute(Qt::WA_SetPalette); }

// Clearing the attribute lets the parent's and application's palette propagate to this window
// again.
void GMainWindow::unset_palette() { setAttribute(Qt::WA_SetPalette, false); }

// "sIcon" keeps the plain path: each theme's variant is derived from it, not
// from the variant of the theme before.
void GMainWindow::adapt_icons_to_theme() {
    const QString name = get_theme_string();
    // The count serves only the trace line.
    int count = 0;
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (show_theme_icon(button, name)) {
            ++count;
        }
    }
    vx::pp_trace("GMainWindow::~adapt_icons_to_theme, $ icons", count);
}

void GMainWindow::adapt_log_view() {
    if (GPanelLogView* panel = get_panel_log_view()) {
        vx::pp_trace("GMainWindow::adapt_log_view *");
        panel->adapt_to_settings(get_theme());
    }
}

void GMainWindow::adapt_themes() {
    const unsigned int effective = get_theme();
    const bool mobile = vx::os::is_mobile();
    // Sliders are restyled on every platform, list views only on mobile.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* slider = dynamic_cast<BasicSlider*>(child)) {
            slider->adapt_style(effective);
        } else if (mobile) {
            if (auto* list = dynamic_cast<GListView*>(child)) {
                list->adapt_style(effective);
            }
        }
    }
}

// ---------------------------------------------------------------- font size

void GMainWindow::set_font_size(int size) {
    // Out-of-range requests are logged and then clamped: 25 becomes 20 and 5 becomes 8.
    if (size < 8) {
        vx::pp_warn("GMainWindow::set_font_size, cannot be smaller");
    } else if (size >= 21) {
        vx::pp_warn("GMainWindow::set_font_size, cannot be BIGGER");
    }
    size = std::clamp(size, 8, 20);
    QFont changed = font();
    // A pixel-sized font stays pixel-sized. An unchanged size returns before setFont, so no layout
    // event is sent.
    if (changed.pixelSize() > 0) {
        if (changed.pixelSize() == size) {
            return;
        }
        changed.setPixelSize(size);
    } else {
        if (changed.pointSize() == size) {
            return;
        }
        changed.setPointSize(size);
    }
    setFont(changed);
    LayoutEvent layout{this->size(), size, 2};
    do_layout_all(layout);
}

void GMainWindow::gui_scale(GUISCALE direction) {
    vx::pp("GMainWindow::gui_scale:$", direction == BIGGER ? "BIGGER" : "SMALLER");
    // Fonts set in pixels are not scaled here. At point size 20, BIGGER asks for 21, which is
    // clamped back to 20 and returns unchanged.
    if (font().pixelSize() >= 1) {
        return;
    }
    const int pointSize = font().pointSize();
    set_font_size(direction == BIGGER ? pointSize + 1 : pointSize - 1);
}

// ---------------------------------------------------------------- log panel

GPanelLogView* GMainWindow::gen_log_panel(QWidget* parent) {
    // One log panel per window; a second call returns the existing one.
    if (log_panel != nullptr) {
        vx::pp_error("GMainWindow::gen_log_panel, already called");
        return log_panel;
    }
    Generator* generator = nullptr;
    // The parent must be a GPanel or a GSplitter, since each acts as a Generator that adds the
    // widget; otherwise nothing is created.
    if (auto* panel = dynamic_cast<GPanel*>(parent)) {
        generator = panel;
    } else if (auto* splitter = dynamic_cast<GSplitter*>(parent)) {
        generator = splitter;
    }
    if (generator == nullptr) {
        vx::pp_error("GMainWindow::gen_log_panel, parent must be GPanel | GPanelLogView");
        return nullptr;
    }
    auto* panel = new GPanelLogView();
    generator->add_widget(panel);
    log_panel = panel;

    vx::log::LogConfig config;
    // Defaults come first, and a "log" value stored in the node replaces them.
    config.ini();
    config = node.get_pod<vx::log::LogConfig>(QStringLiteral("log"), config);
    panel->set_log_config(config);
    panel->set_font_size(static_cast<int>(config.fontSize));
    panel->set_auto_scroll_left(config.autoScrollHorz);
    panel->set_enabled(config.is_enabled());
    panel->setMinimumHeight(100);
    return panel;
}

// Searches the children by type rather than returning log_panel.
GPanelLogView* GMainWindow::get_panel_log_view() { return find_widget<GPanelLogView>(QString()); }

bool GMainWindow::is_logger_visible() const { return log_panel != nullptr && log_panel->isVisible(); }

bool GMainWindow::is_logPanel_enabled() const { return log_panel != nullptr && log_panel->is_enabled(); }

void GMainWindow::store_log_config() {
    if (log_panel != nullptr) {
        node.set_pod(QStringLiteral("log"), log_panel->logConfig);
    }
}

void GMainWindow::set_log_enabled(bool on) {
    log_panel->set_enabled(on);
    // Stores the configuration, then tells listeners, among them the control rows that show or
    // hide their buttons.
    store_log_config();
    listener_log_enabled.fire_event(on, vx::FIRE_EVENT::DIRECT);
}

GPanel* GMainWindow::log_panel_control_icons(GPanel* parent, const QString& text, const QString& toolTip) {
    if (parent == nullptr) {
        vx::nullPointerHandling("vx/qt/GMainWindow", 196, "panParent == NULL");
    }
    return gen_log_control_row(parent, text, toolTip, true);
}

GPanel* GMainWindow::log_panel_control(GPanel* parent, const QString& text) {
    if (parent == nullptr) {
        vx::nullPointerHandling("vx/qt/GMainWindow", 247, "panParent == NULL");
    }
    return gen_log_control_row(parent, text, QStringLiteral("Options (Logging,Themes,...)"), false);
}

GPanel* GMainWindow::gen_log_control_row(GPanel* parent, const QString& text, const QString& toolTip,
                                         bool icons) {
    GPanel* row = parent->gen_pan_horz(-1);
    row->setObjectName(QStringLiteral("panOptionLog"));
    row->set_margins(0);

    auto* options = row->gen<GButton>(text, toolTip);
    options->listener_clicked.context = options;
    options->listener_clicked = &GMainWindow::on_menu_options;

    // The panel may go before the row (a new main panel): the buttons then do nothing.
    const QPointer<GPanelLogView> panel = log_panel;
    auto* clear = row->gen<GButton>(icons ? QStringLiteral("^icons/delete.svg") : QStringLiteral("clear"),
                                    QStringLiteral("Clears Log Panel"));
    clear->listener_clicked = [panel]() {
        if (panel != nullptr) {
            panel->clear();
        }
    };
    auto* copy = row->gen<GButton>(icons ? QStringLiteral("^icons/copy.svg") : QStringLiteral("copy"),
                                   QStringLiteral("copy to clipboard"));
    copy->listener_clicked = [panel]() {
        if (panel != nullptr) {
            panel->copy_to_clipboard();
        }
    };
    auto* line = row->gen<GButton>(icons ? QStringLiteral("^icons/minus1.svg") : QStringLiteral("-"),
                                   QStringLiteral("Creates a Debug Line"));
    line->listener_clicked = []() { vx::pp_info_line(); };

    const bool enabled = is_logPanel_enabled();
    clear->setVisible(enabled);
    copy->setVisible(enabled);
    line->setVisible(enabled && !vx::os::is_mobile());

    const QList<QPointer<GButton>> buttons{clear, copy, line};
    // Each row adds its own handler. QPointer lets the handler skip buttons that are already gone.
    listener_log_enabled += [buttons](const bool& on) {
        for (const QPointer<GButton>& button : buttons) {
            if (button != nullptr) {
                button->setVisible(on);
            }
        }
    };
    return row;
}

void GMainWindow::on_logger() {
    // Without a log panel the hot key only logs.
    if (log_panel == nullptr) {
        vx::pp("GMainWindow::on_logger, panLogger == nullptr");
        return;
    }
    vx::pp("GMainWindow::on_logger, toggle panLog");
    set_log_enabled(!log_panel->is_enabled());
}

void GMainWindow::on_log_options() {
    vx::pp("GMainWindow::on_options");
    // The dialog is a child of this window and deletes itself on close, so the lambdas capturing
    // this never outlive the window. It copies the window's palette and font.
    auto* dialog = new GDialogOption(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setPalette(palette());
    dialog->setAutoFillBackground(true);
    dialog->setFont(font());
    dialog->ini();
    dialog->setModal(true);
    dialog->show();

    dialog->listener_font_size = [this](const unsigned int& size) {
        vx::pp("GMainWindow::on_options, fontSize:$", size);
        // The font size goes to the panel found among the children at the moment of the change.
        if (GPanelLogView* panel = get_panel_log_view()) {
            panel->set_font_size(static_cast<int>(size));
            vx::pp("GMainWindow::on_options, YEAH");
        } else {
            vx::pp("pan log ?");
        }
    };
    dialog->listener_auto_scroll = [this](const bool& on) {
        vx::pp("GMainWindow::on_options, flagAutoHScroll:$", on);
        if (GPanelLogView* panel = get_panel_log_view()) {
            panel->set_auto_scroll_left(on);
            vx::pp("GMainWindow::on_options, flagAutoHScroll:YEAH");
        } else {
            vx::pp("pan log ?");
        }
    };
}

// ---------------------------------------------------------------- options menu and hot keys

void GMainWindow::on_menu_options() {
    // A new menu is built on each opening, from the panel's state at that moment.
    GMenu* menu = GMenu::gen_menu(this, 150);
    const bool enabled = is_logPanel_enabled();
    const vx::log::LogConfig config = log_panel != nullptr ? log_panel->logConfig : vx::log::LogConfig();
    vx::pp("GMainWindow::on_menu_options, flagGui:$, cfg: ($)", enabled, config);

    GAction* logging = menu->gen_action(QStringLiteral("Logging"), true, enabled, log_panel != nullptr, 200);
    logging->listener_triggered_checked = [this](const bool& on) {
        vx::pp("GMainWindow::on_menu_log, flag:$", on);
        if (log_panel == nullptr) {
            return;
        }
        set_log_enabled(on);
        // Tells application listeners only after the state and the stored configuration have
        // changed.
        post_ui_changed();
    };
    GAction* options = menu->gen_action(QStringLiteral("Options"), false, false, enabled, 200);
    options->listener_triggered_checked = [this](const bool&) { on_log_options(); };
    menu->gen_separator();

    GMenu* themes = menu->gen_sub_menu(QStringLiteral("Theme"), 150);
    const unsigned int effective = get_theme();
    const std::pair<const char*, unsigned int> entries[] = {
        {"Normal", THEME_NORMAL}, {"Dark", THEME_DARK}, {"Green", THEME_GREEN}};
    for (const auto& [text, value] : entries) {
        GAction* entry = themes->gen_action(QString::fromLatin1(text), true, effective == value, true, 200);
        // Copies the binding into the lambda, so each action keeps its own theme value; the entry
        // equal to the resolved theme is passed as checked.
        entry->listener_triggered = [this, value = value]() { set_theme(value); };
    }

    // The menu and its actions (children of this window) go when it closes,
    // or every opening would leave a menu behind.
    connect(menu, &QMenu::aboutToHide, menu, [menu, themes]() {
        for (QMenu* m : {static_cast<QMenu*>(menu), static_cast<QMenu*>(themes)}) {
            for (QAction* action : m->actions()) {
                if (action->menu() == nullptr) {
                    action->deleteLater();
                }
            }
        }
        // Runs when the menu hides, so the next opening starts from a fresh menu.
        menu->deleteLater();
    });
    menu->show_at_mouse_pos(vx::os::is_sandboxed() ? -150 : 0);
}

GAction* GMainWindow::gen_action(const QString& keys) {
    // PortableText reads names such as "Ctrl+Shift+T" the same way on every platform. An empty
    // string gives an empty sequence and is logged as well.
    QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    // Qt reads an unknown key name as one unknown key, not as an empty
    // sequence; such an action gets no shortcut.
    if (sequence.isEmpty() || sequence.toString().isEmpty()) {
        vx::pp_error("GMainWindow::create_action, '$' parsing problems", keys);
        sequence = QKeySequence();
    }
    return gen_action(sequence);
}

GAction* GMainWindow::gen_action(const QKeySequence& keys) {
    auto* action = new GAction(this, QString());
    action->setShortcut(keys);
    // Added to the window, so the shortcut fires while the window is active even without a menu
    // entry.
    addAction(action);
    return action;
}

void GMainWindow::setup_base_hotkeys() {
    using Handler = void (GMainWindow::*)();
    // Standard keys resolve to each platform's own binding and can be empty on some platforms; the
    // action then has no shortcut.
    const std::pair<QKeySequence, Handler> keys[] = {
        {QKeySequence(QKeySequence::HelpContents), &GMainWindow::on_help},
        {QKeySequence(QKeySequence::Close), &GMainWindow::on_close},
        {QKeySequence(QKeySequence::New), &GMainWindow::on_new_window},
        {QKeySequence(QKeySequence::Open), &GMainWindow::on_open},
        {QKeySequence(QKeySequence::FullScreen), &GMainWindow::on_toggle_fullscreen},
        {QKeySequence(QKeySequence::SelectAll), &GMainWindow::on_select_all},
        {QKeySequence(QStringLiteral("Ctrl+L")), &GMainWindow::on_logger},
        {QKeySequence(QStringLiteral("Ctrl+Alt+Q")), &GMainWindow::on_reset_config_and_quit},
        {QKeySequence(QStringLiteral("Ctrl+Shift+T")), &GMainWindow::on_rotate_themes},
    };
    for (const auto& [sequence, handler] : keys) {
        // The member pointer is copied into each lambda, and every action calls its handler on
        // this window.
        gen_action(sequence)->listener_triggered = [this, handler = handler]() { (this->*handler)(); };
    }
}

}  // namespace vx::qt
