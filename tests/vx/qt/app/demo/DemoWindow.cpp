/*
 * Builds the demo window. setup() binds the node to the DurIdud2 window class and puts the object
 * name into the title. ini() builds a vertical main panel with the log panel, its control row and
 * a dock named for state restore. report() formats the object name, theme, point size, geometry
 * and dock visibility into one line.
 */
#include "DemoWindow.h"

#include "vx/qt/GPanel.h"
#include "vx/qt/components/GDock.h"
#include "vx/qt/components/GMainPanel.h"

namespace vx::demo {

DemoWindow::DemoWindow() = default;

DemoWindow::~DemoWindow() = default;

void DemoWindow::setup() {
    setup_node<vx::qt::WindowClazz<vx::qt::clazz::DurIdud2>>();
    ini_standards();
    set_string("Settings demo - $", get_object_name());
}

void DemoWindow::ini() {
    vx::qt::GMainPanel* main = gen_main_panel(vx::qt::GLAYOUT::VBOX);
    gen_log_panel(main);
    log_panel_control_icons(main, QStringLiteral("^icons/wheel.svg"), QStringLiteral("Options"));
    // restoreState finds the dock by its object name.
    dock = gen_dock(QStringLiteral("dockDemo"), QStringLiteral("Demo dock"), Qt::AllDockWidgetAreas);
}

QString DemoWindow::report() const {
    const QRect g = geometry();
    return vx::str::qprintF("$ theme:$ pointSize:$ geometry:$,$,$,$ dock:$", get_object_name(), get_theme(),
                            font().pointSize(), g.x(), g.y(), g.width(), g.height(), dock->isVisible());
}

}  // namespace vx::demo
