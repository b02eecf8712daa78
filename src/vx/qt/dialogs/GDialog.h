#pragma once
// Base of every dialog: one main panel fills the dialog, and the virtual
// ini() builds the content into it. The dialog's creator calls ini() before
// showing it.

#include "vx/qt/Layouter.h"

#include <QDialog>
#include <QWidget>

namespace vx::qt {

class GMainPanel;

class GDialog : public QDialog {
    Q_OBJECT

public:
    GDialog(QWidget* parent, Qt::WindowFlags flags);
    ~GDialog() override;

    /// The dialog's main panel, alone in a layout without margins or
    /// spacing. Called once, from ini().
    GMainPanel* gen_main_panel(GLAYOUT kind);
    /// Builds the content. The base shows four buttons, a spacer and "End".
    virtual void ini();

    /// Null until gen_main_panel; a child of the dialog.
    GMainPanel* main_panel = nullptr;
};

}  // namespace vx::qt
