#pragma once
// The central panel of every main window and dialog.

#include "vx/qt/GPanel.h"

namespace vx::qt {

class GMainPanel : public GPanel {
    Q_OBJECT

public:
    /// No layout, so no margins either.
    GMainPanel();
    /// A layout of `kind` with contents margins of 2 pixels.
    explicit GMainPanel(GLAYOUT kind);
    ~GMainPanel() override;

    void do_layout(LayoutEvent& event) override;
};

}  // namespace vx::qt
