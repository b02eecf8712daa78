#pragma once
// A small main window of the window class "DurIdud2" that carries what a
// settings node keeps: a main panel with the log panel and its control row,
// and a dock whose visibility goes into the window state.

#include "vx/qt/GMainWindow.h"

namespace vx::qt {
class GDock;
}

namespace vx::demo {

class DemoWindow : public vx::qt::GMainWindow {
    Q_OBJECT
public:
    DemoWindow();
    ~DemoWindow() override;

    void setup() override;
    void ini() override;

    /// One line: settings name, effective theme, font point size, geometry
    /// and whether the dock is shown.
    QString report() const;

    vx::qt::GDock* dock = nullptr;
};

}  // namespace vx::demo
