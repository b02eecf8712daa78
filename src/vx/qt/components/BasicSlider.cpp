/*
 * Lets a slider re-style its handle on demand: adapt_style hands its current orientation and the
 * given theme to the shared style-sheet helper.
 */
#include "vx/qt/components/BasicSlider.h"

#include "vx/qt/GStyles.h"

namespace vx::qt {

BasicSlider::BasicSlider(QWidget* parent) : QSlider(parent) {}

BasicSlider::~BasicSlider() = default;

void BasicSlider::adapt_style(unsigned int theme) { styles::set_slider_handle(this, orientation(), theme); }

}  // namespace vx::qt
