/*
 * Out-of-line destructors, and a menu bar created without a parent.
 */
#include "vx/qt/BaseWindow.h"

namespace vx::qt {

BaseWindow::~BaseWindow() = default;

GMenuBar::GMenuBar() : QMenuBar(nullptr) {}

GMenuBar::~GMenuBar() = default;

}  // namespace vx::qt
