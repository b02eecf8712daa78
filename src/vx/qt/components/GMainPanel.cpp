/*
 * Forwards construction and layout to GPanel; only the layout-kind constructor sets margins.
 */
#include "vx/qt/components/GMainPanel.h"

namespace vx::qt {

GMainPanel::GMainPanel() = default;

GMainPanel::GMainPanel(GLAYOUT kind) : GPanel(kind) { set_margins(2); }

GMainPanel::~GMainPanel() = default;

void GMainPanel::do_layout(LayoutEvent& event) { GPanel::do_layout(event); }

}  // namespace vx::qt
