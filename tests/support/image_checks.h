#pragma once
// Checks on what a widget or an icon painted into an image.

#include <QColor>
#include <QIcon>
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

/// The icon drawn at 24 x 24 pixels: two icons are alike when these are equal.
inline QImage drawn_icon(const QIcon& icon) { return icon.pixmap(QSize(24, 24)).toImage(); }

}  // namespace vx::test
