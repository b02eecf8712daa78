/*
 * Maps between widget pixels and one of four logical coordinate systems, and paints through that
 * mapping. On each paint, paintEvent builds a painter context for the whole widget, asks
 * get_view_rect for the logical rectangle it shows, has setup_transform give the painter the
 * matching transform, clips to that rectangle when clipping is on, and calls the virtual draw. The
 * point conversions compute the same mapping by hand and share scale_for with setup_transform, so
 * input and drawing use one scale. unmapped settles the cases where no mapping applies. The chosen
 * system and the Cartesian view size are the state all of these read.
 */
#include "vx/qt/components/GCanvas.h"

#include "vx/log/pp.h"
#include "vx/math/quadrant.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace vx::qt {

namespace coord_system {

// The enum's number is the table index, so the texts must stay in SCREEN 0 to UV 3 order. Any
// other number gets the numbered text, e.g. 7 gives "COORDINATE_SYSTEM:7".
std::string to_string(unsigned int type) {
    static constexpr std::array<const char*, 4> kTexts{"SCREEN", "CARTESIAN", "NDC", "UV"};
    if (type < kTexts.size()) {
        return kTexts[type];
    }
    return vx::str::xprintF(0, "COORDINATE_SYSTEM:$", type);
}

}  // namespace coord_system

namespace {

// Takes the system as a number: the log has no text for the enum type.
void log_unknown(const char* format, unsigned int type) {
    vx::pp_error(format, type);
}

// The nearest whole pixel, halves away from zero, kept within int; QPointF's
// own toPoint does not clamp.
float to_whole_pixel(qreal v) {
    // Rounds first, then clamps while still a qreal, so the int cast never sees a value out of
    // range. For example 12.5 gives 13, -12.5 gives -13, and 1e12 gives the int maximum. The
    // result is a float because the conversions take glm::vec2.
    constexpr qreal lowest = std::numeric_limits<int>::min();
    constexpr qreal highest = std::numeric_limits<int>::max();
    return static_cast<float>(static_cast<int>(std::clamp(std::round(v), lowest, highest)));
}

}  // namespace

GCanvas::GCanvas() : GWidget(nullptr) {}

GCanvas::~GCanvas() = default;

void GCanvas::set_coord_system(coord_system::Type type) {
    // Setting the current system again neither stores nor repaints.
    if (type != coord) {
        coord = type;
        update();
    }
}

void GCanvas::set_view_size(float w, float h) {
    if (coord != coord_system::CARTESIAN) {
        vx::pp_error("GCanvas::set_view_size, w:$, h:$ only valid for CARTESIAN, current system:'$'", w, h,
                     coord_system::to_string(coord));
        return;
    }
    // Written as negations so that NaN is refused too, since NaN > 0 is false. Refusing zero and
    // negative sizes keeps the divisions in scale_for finite.
    if (!(w > 0.0f) || !(h > 0.0f)) {
        vx::pp_error("GCanvas::set_view_size, invalid size, w:$, h:$", w, h);
        return;
    }
    view_width = w;
    view_height = h;
    vx::pp_info("GCanvas::set_view_size, $x$", w, h);
    update();
}

float GCanvas::scale_for(float w, float h) const {
    if (coord == coord_system::CARTESIAN) {
        // The smaller per-axis ratio makes the whole view fit with one scale for both axes. For
        // example, an 800x600 widget with a 400x200 view gives min(2, 3) = 2 pixels per unit.
        return std::min(w / view_width, h / view_height);
    }
    // Half the shorter side, so NDC's -1..1 spans it exactly; 800x600 gives 300.
    return std::min(w, h) * 0.5f;
}

vx::math::Rect GCanvas::get_view_rect(const vx::math::ViewPort& vp) const {
    switch (coord) {
        case coord_system::SCREEN:
            return {0.0f, 0.0f, vp.width, vp.height};
        case coord_system::CARTESIAN:
            // Centred on the origin: a 400x200 view starts at (-200, -100).
            return {-view_width * 0.5f, -view_height * 0.5f, view_width, view_height};
        case coord_system::NDC:
            return {-1.0f, -1.0f, 2.0f, 2.0f};
        case coord_system::UV:
            return {0.0f, 0.0f, 1.0f, 1.0f};
    }
    log_unknown("GCanvas::get_view_rect, unknown coordSystem:$", coord);
    return {0.0f, 0.0f, vp.width, vp.height};
}

void GCanvas::setup_transform(GPC& gpc, const vx::math::ViewPort& vp) const {
    QPainter& painter = gpc.get_painter();
    // Reset first, so repeated calls set the transform rather than stack on the previous one.
    painter.resetTransform();
    switch (coord) {
        case coord_system::SCREEN:
            return;
        case coord_system::CARTESIAN:
        case coord_system::NDC: {
            const float s = scale_for(vp.width, vp.height);
            // The origin moves to the widget centre. The negative y scale makes logical y point up
            // on screen.
            painter.translate(vp.width * 0.5f, vp.height * 0.5f);
            painter.scale(s, -s);
            return;
        }
        case coord_system::UV:
            // One unit spans each side. There is no flip because UV keeps y down.
            painter.scale(vp.width, vp.height);
            return;
    }
    log_unknown("GCanvas::setup_transform, unknown coordSystem:$", coord);
}

std::optional<glm::vec2> GCanvas::unmapped(const glm::vec2& p, const char* unknownLine) const {
    // The checks run in order. An unknown system is logged first, and SCREEN passes the point
    // through. An empty widget or a non-positive Cartesian view would make scale_for 0 or divide
    // by zero, so these give the origin. Nothing is returned only when the caller must map.
    if (coord > coord_system::UV) {
        log_unknown(unknownLine, coord);
        return glm::vec2(0.0f, 0.0f);
    }
    if (coord == coord_system::SCREEN) {
        return p;
    }
    if (width() < 1 || height() < 1) {
        return glm::vec2(0.0f, 0.0f);
    }
    if (coord == coord_system::CARTESIAN && (!(view_width > 0.0f) || !(view_height > 0.0f))) {
        return glm::vec2(0.0f, 0.0f);
    }
    return std::nullopt;
}

glm::vec2 GCanvas::convert_to_coord_system(const glm::vec2& pixel) const {
    if (const auto done = unmapped(pixel, "GCanvas::convert_to_coord_system, unknown coordSystem:$")) {
        return *done;
    }
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    if (coord == coord_system::UV) {
        return {pixel.x / w, pixel.y / h};
    }
    const float s = scale_for(w, h);
    // This is the inverse of setup_transform: subtract the centre, divide by the scale, and negate
    // y. With NDC on 800x600 (s = 300), pixel (700, 150) gives ((700-400)/300, -(150-300)/300) =
    // (1, 0.5).
    return {(pixel.x - w * 0.5f) / s, -(pixel.y - h * 0.5f) / s};
}

glm::vec2 GCanvas::convert_from_coord_system(const glm::vec2& logical) const {
    if (const auto done = unmapped(logical, "GCanvas::convert_from_coord_system, unknown coordSystem:$")) {
        return *done;
    }
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    if (coord == coord_system::UV) {
        return {logical.x * w, logical.y * h};
    }
    const float s = scale_for(w, h);
    // Forward mapping of the same example: (1, 0.5) gives (400 + 300, 300 - 150) = (700, 150).
    return {w * 0.5f + s * logical.x, h * 0.5f - s * logical.y};
}

glm::vec2 GCanvas::pos_from_mouse_event(const QMouseEvent* e) const {
    const QPointF pos = e->position();
    // The event's sub-pixel position is rounded before mapping.
    return convert_to_coord_system({to_whole_pixel(pos.x()), to_whole_pixel(pos.y())});
}

unsigned int GCanvas::quadrant_from_point(const glm::vec2& p) const {
    namespace Q = vx::math::QUADRANT;
    // NaN compares false with everything, so without this test such a point would reach the sign
    // tests and land in BOTTOM_LEFT.
    if (std::isnan(p.x) || std::isnan(p.y)) {
        vx::pp_error("GCanvas::quadrant_from_point, invalid point:$", p);
        return Q::ORIGIN;
    }
    // The axis tests come first, so a point they place on an axis never reaches the sign tests.
    const bool onY = Q::is_on_y_axis(p);
    const bool onX = Q::is_on_x_axis(p);
    if (onX && onY) {
        return Q::ORIGIN;
    }
    if (onY) {
        return Q::ON_Y_AXIS;
    }
    if (onX) {
        return Q::ON_X_AXIS;
    }
    // Only strictly positive coordinates count as right or top; for example (2, -3) gives
    // BOTTOM_RIGHT.
    if (p.x > 0.0f) {
        return p.y > 0.0f ? Q::TOP_RIGHT : Q::BOTTOM_RIGHT;
    }
    return p.y > 0.0f ? Q::TOP_LEFT : Q::BOTTOM_LEFT;
}

float GCanvas::line_height_logical(const GPC& gpc) const {
    const float pixels = gpc.line_height();
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    // Divides the line height in pixels by the system's pixels per unit; 20 px in NDC on 800x600
    // is 20/300, about 0.067. UV uses the height because lines stack vertically. SCREEN and
    // unknown systems keep pixels.
    switch (coord) {
        case coord_system::CARTESIAN:
        case coord_system::NDC:
            return pixels / scale_for(w, h);
        case coord_system::UV:
            return pixels / h;
        default:
            return pixels;
    }
}

void GCanvas::draw_string_screen(GPC& gpc, const glm::vec2& pos, const QString& text, int pointSize) const {
    GPC_Guard guard(gpc);
    QPainter& painter = gpc.get_painter();
    // With the transform reset, text is drawn upright and unscaled at the pixel that
    // convert_from_coord_system gives.
    painter.resetTransform();
    if (pointSize > 0) {
        gpc.set_font_point_size(static_cast<float>(pointSize));
    }
    gpc.draw_string(convert_from_coord_system(pos), text);
}

void GCanvas::draw(GPC&, const vx::math::Rect&) {}

void GCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    GPC gpc(painter);
    // The whole widget, not the event's rectangle: the transform must not
    // depend on which part is repainted.
    const vx::math::ViewPort vp(static_cast<float>(width()), static_cast<float>(height()));
    const vx::math::Rect view = get_view_rect(vp);
    setup_transform(gpc, vp);
    // Without a clip, draw can paint outside the view rectangle, e.g. into the margin beside a
    // fitted Cartesian view.
    if (!clip_enabled) {
        draw(gpc, view);
        return;
    }
    GPC_Guard guard(gpc);
    // The rectangle is in logical units: the painter maps it through the transform set just above.
    // ReplaceClip drops any earlier clip.
    painter.setClipRect(QRectF(view.x, view.y, view.width, view.height), Qt::ReplaceClip);
    draw(gpc, view);
}

}  // namespace vx::qt
