#pragma once

#include <QRect>

namespace vx::qt {

/// An update request of the plain text editor: the area to repaint and the
/// pixels the view scrolled vertically.
struct RectUpdate {
    QRect rect;
    int dy = 0;
};

}  // namespace vx::qt
