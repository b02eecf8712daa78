#pragma once
// The Qt main window under GMainWindow, with the one addition that lets the
// text setters set its title.

#include <QMainWindow>
#include <QMenuBar>
#include <QString>

namespace vx::qt {

class BaseWindow : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
    ~BaseWindow() override;

    /// Sets the window title.
    void setText(const QString& text) { setWindowTitle(text); }
};

/// The menu bar a main window creates with gen_menu_bar.
class GMenuBar : public QMenuBar {
    Q_OBJECT
public:
    GMenuBar();
    ~GMenuBar() override;
};

}  // namespace vx::qt
