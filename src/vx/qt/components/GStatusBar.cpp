/*
 * A status bar whose generator puts each widget on the right as a permanent item that does not
 * stretch.
 */
#include "vx/qt/components/GStatusBar.h"

namespace vx::qt {

GStatusBar::GStatusBar() : QStatusBar(nullptr) { ColorSetter::widget = this; }

GStatusBar::~GStatusBar() = default;

QWidget* GStatusBar::add_widget(QWidget* widget) {
    addPermanentWidget(widget, 0);
    return widget;
}

}  // namespace vx::qt
