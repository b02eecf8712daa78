/*
 * Answers questions about the primary screen from one cached available size held in a file-level
 * optional. get_size measures on first use, reset_cache empties the cache, and
 * GOrientationDetector measures again on each geometry change before notifying its listener. The
 * size class and orientation are both derived from the cached size, so they change only after a
 * reset or a geometry change.
 */
#include "vx/qt/guitools/GDim.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <QGuiApplication>

#include <optional>

namespace vx::qt::dim {

namespace {

// Empty until the first get_size; shared by get_size, reset_cache and GOrientationDetector.
std::optional<QSize> optSize;

// Either side under 300 falls back to 300 x 300 as a whole; for example a measured 1920 x 200
// gives 300 x 300, not 1920 x 300.
QSize measure() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return QSize(300, 300);
    }
    const QSize size = screen->availableGeometry().size();
    if (size.width() < 300 || size.height() < 300) {
        vx::pp("dim::get_size - really so small ? $", size);
        return QSize(300, 300);
    }
    return size;
}

Qt::Orientation orientation_of(const QSize& size) {
    return size.height() > size.width() ? Qt::Vertical : Qt::Horizontal;
}

}  // namespace

QSize get_size() {
    if (!optSize) {
        optSize = measure();
    }
    return *optSize;
}

void reset_cache() {
    vx::pp("reset_cache");
    optSize.reset();
    vx::pp("ok, no size any more");
}

unsigned int get_dimension() {
    // Widths are compared in order: 800 gives MEDIUM, 1024 gives LARGE and 1920 gives XLARGE.
    const int width = get_size().width();
    if (width < 300) {
        return TINY;
    }
    if (width < 600) {
        return SMALL;
    }
    if (width < 900) {
        return MEDIUM;
    }
    if (width < 1299) {
        return LARGE;
    }
    return XLARGE;
}

QString to_string(unsigned int dimension) {
    switch (dimension) {
        case UNINITIALIZED:
            return QStringLiteral("uninitialized");
        case TINY:
            return QStringLiteral("TINY");
        case SMALL:
            return QStringLiteral("SMALL");
        case MEDIUM:
            return QStringLiteral("MEDIUM");
        case LARGE:
            return QStringLiteral("LARGE");
        case XLARGE:
            return QStringLiteral("XLARGE");
        default:
            // Any other value, for example 7, becomes "UNKNOWN-7".
            return vx::convert::to_string(vx::str::xprintF(0, "UNKNOWN-$", dimension));
    }
}

QString dimension_as_string() { return to_string(get_dimension()); }

bool is_dimension(unsigned int dimension) { return get_dimension() == dimension; }

bool is_tiny() { return is_dimension(TINY); }

bool is_small() { return is_dimension(SMALL); }

bool is_medium() { return is_dimension(MEDIUM); }

bool is_large() { return is_dimension(LARGE); }

bool is_xlarge() { return is_dimension(XLARGE); }

// A square such as 800 x 800 counts as horizontal, because only a strictly greater height is
// vertical.
Qt::Orientation get_orientation() { return orientation_of(get_size()); }

bool is_orient_vert() { return get_orientation() == Qt::Vertical; }

bool is_orient_horz() { return !is_orient_vert(); }

QString get_info() {
    const QSize size = get_size();
    return vx::convert::to_string(vx::str::xprintF(0, "$, $x$ => $", is_orient_vert() ? "VERTICAL" : "HORIZONTAL",
                                                   size.width(), size.height(), dimension_as_string()));
}

// The screen is taken once; without a primary screen nothing is connected and the listener never
// fires.
GOrientationDetector::GOrientationDetector() : screen(QGuiApplication::primaryScreen()) {
    if (screen != nullptr) {
        connect(screen, &QScreen::geometryChanged, this, &GOrientationDetector::on_geometry_changed);
    }
}

GOrientationDetector::~GOrientationDetector() = default;

void GOrientationDetector::on_geometry_changed(const QRect& rect) {
    vx::pp("ORIENTATION CHANGED");
    vx::pp(4, "RECT:$", rect);
    // Measured again before firing, so listeners that call get_size already see the new size.
    optSize = measure();
    listener_orientation.fire_event(orientation_of(*optSize), vx::FIRE_EVENT::DIRECT);
}

}  // namespace vx::qt::dim
