#pragma once
// The painter context a canvas hands to its draw(): a thin layer over a
// QPainter whose transform already maps the canvas's logical coordinates
// (y up in the Cartesian and NDC systems) onto the widget.
//
// Rectangles are given by their lower-left corner, text is drawn upright
// although the transform flips y, and every operation that needs a pen,
// brush or font of its own saves and restores the painter around it, so one
// call never changes what the next one draws with. A GPC lives only as long
// as the paint event that made it.

#include "vx/math/Rect.h"
#include "vx/math/Segment.h"
#include "vx/math/Size.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QString>

#include <glm/vec2.hpp>

namespace vx::qt {

/// Whether a pen's width is in device pixels (ON) whatever the transform, or
/// in logical units that scale with it (any other value).
enum class Cosmetic : int { OFF = 0, ON = 1 };

/// Which line of the text lies on the anchor's y. Any other value draws nothing.
enum class TextAlignY : int { BASELINE = 0, TOP = 1, BOTTOM = 2 };

class GPC {
public:
    explicit GPC(QPainter& painter) : painter(painter) {}
    GPC(const GPC&) = delete;
    GPC& operator=(const GPC&) = delete;

    QPainter& get_painter() const { return painter; }

    // Painter state: these change it until the paint event ends.
    void set_anti_alias(bool on);
    void translate(const glm::vec2& d);
    void translate(float dx, float dy);
    void translate(const QPoint& d);
    void scale(float s);
    void scale(float sx, float sy);
    void shear(float sh, float sv);
    void rotate(float degrees);
    /// Solid pen with square caps and bevel joins.
    void set_pen(const QColor& colour, float width, Qt::PenStyle style, Cosmetic cosmetic);
    const QFont& font() const;
    /// The painter's font at `size` points, cut to a whole number.
    void set_font_point_size(float size);

    // Rectangles, (x, y) the lower-left corner. fill_rect uses neither pen
    // nor brush; draw_rect outlines with its own pen and the current brush.
    void fill_rect(float x, float y, float w, float h, const QColor& colour);
    void fill_rect(const vx::math::Rect& r, const QColor& colour);
    void draw_rect(const vx::math::Rect& r, QColor colour, float width, Qt::PenStyle style, Cosmetic cosmetic);
    void draw_rect(float x, float y, float w, float h, QColor colour, float width, Qt::PenStyle style,
                   Cosmetic cosmetic);

    void draw_line(const glm::vec2& a, const glm::vec2& b, QColor colour, float width, Qt::PenStyle style,
                   Cosmetic cosmetic);
    void draw_line(float x1, float y1, float x2, float y2, QColor colour, float width, Qt::PenStyle style,
                   Cosmetic cosmetic);
    void draw_line(const vx::math::Segment& seg, QColor colour, float width, Qt::PenStyle style, Cosmetic cosmetic);
    /// With the painter's current pen; saves nothing.
    void draw_line_direct(const glm::vec2& a, const glm::vec2& b);

    // Circles (radius r) and ovals (full width w and height h) around a
    // centre; a radius or size not above 0 draws nothing.
    void fill_circle(float cx, float cy, float r, const QColor& colour);
    void fill_circle(const glm::vec2& c, float r, const QColor& colour);
    void draw_circle(float cx, float cy, float r, QColor colour, float width, Qt::PenStyle style, Cosmetic cosmetic);
    void draw_circle(const glm::vec2& c, float r, QColor colour, float width, Qt::PenStyle style, Cosmetic cosmetic);
    void fill_oval(float cx, float cy, float w, float h, const QColor& colour);
    void fill_oval(const glm::vec2& c, float w, float h, const QColor& colour);
    void draw_oval(float cx, float cy, float w, float h, QColor colour, float width, Qt::PenStyle style,
                   Cosmetic cosmetic);
    void draw_oval(const glm::vec2& c, float w, float h, QColor colour, float width, Qt::PenStyle style,
                   Cosmetic cosmetic);

    /// Upright, left-aligned text at `pos` in the painter's font at
    /// `pointSize`; the font scales with the transform like any shape.
    void draw_text(const glm::vec2& pos, const QString& text, int pointSize, const QColor& colour, TextAlignY align);
    void draw_text(float x, float y, const QString& text, int pointSize, const QColor& colour, TextAlignY align);
    /// QPainter::drawText as it stands: current transform, pen and font, no
    /// flip (so mirrored under a y-up transform).
    void draw_text_screen(float x, float y, const QString& text);
    /// The same with a font size and colour of its own, restored afterwards.
    void draw_text_screen(const glm::vec2& pos, const QString& text, int pointSize, const QColor& colour);
    /// Text at `pos` with the painter's current transform, pen and font; the
    /// canvas calls it on a painter reset to widget pixels.
    void draw_string(const glm::vec2& pos, const QString& text);
    /// A null text draws nothing.
    void draw_string(const glm::vec2& pos, const char* text);

    // Measures in the painter's current font, in logical units.
    /// Advance width and font height.
    vx::math::Size measure_string(const QString& text) const;
    /// Size of the text's bounding rectangle.
    vx::math::Size measure_string_bounds(const QString& text) const;
    float line_height() const;

private:
    void draw_ellipse_outline(const QRectF& box, const QColor& colour, float width, Qt::PenStyle style,
                              Cosmetic cosmetic);
    void fill_ellipse(const QRectF& box, const QColor& colour);

    QPainter& painter;
};

/// Saves the painter state of a context while it lives.
class GPC_Guard {
public:
    explicit GPC_Guard(GPC& gpc) : gpc(gpc) { gpc.get_painter().save(); }
    ~GPC_Guard() { gpc.get_painter().restore(); }
    GPC_Guard(const GPC_Guard&) = delete;
    GPC_Guard& operator=(const GPC_Guard&) = delete;

private:
    GPC& gpc;
};

}  // namespace vx::qt
