#pragma once
// Style sheets of the toolkit's widgets.

#include <QSlider>

namespace vx::qt::styles {

/// A large, touch-friendly handle: dark sheets for the themes 1 and 2, light
/// ones for every other number; horizontal or vertical by `orientation`.
void set_slider_handle(QSlider* slider, Qt::Orientation orientation, unsigned int theme);

}  // namespace vx::qt::styles
