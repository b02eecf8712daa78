#pragma once
// Checks on what a widget painted into an image.

#include <QColor>
#include <QImage>

namespace vx::test {

/// Some pixel of the image has exactly this colour.
inline bool has_colour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace vx::test
