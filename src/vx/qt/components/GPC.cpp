/*
 * Implements the painter context over a single QPainter. Transform and state setters call the
 * painter directly. Shape and text calls set their own pen, brush or font inside a GPC_Guard, so
 * the painter's state comes back when they return. The float, vector and segment overloads funnel
 * into one implementation per shape. Rectangles go through a y-up to Qt conversion, and circles
 * and ovals go through two private ellipse routines.
 */
#include "vx/qt/components/GPC.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QRectF>

namespace vx::qt {

namespace {

// Qt's rectangle for a y-up one: the top-left corner is the upper-left one
// (y + h), and the negative height reaches down to y.
QRectF to_qrect(const vx::math::Rect& r) { return QRectF(r.x, r.y + r.height, r.width, -r.height); }

QPen make_pen(const QColor& colour, float width, Qt::PenStyle style, Cosmetic cosmetic) {
    QPen pen(QBrush(colour, Qt::SolidPattern), width, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(cosmetic == Cosmetic::ON);
    return pen;
}

// Used as the size check for circles and ovals: 0 and negatives fail it as well as NaN, so no
// empty or inverted ellipse reaches the painter.
bool is_positive(float v) { return v > 0.0f; }  // false for NaN too

// Measured on the painter's device, so a high-resolution image measures as it draws.
QFontMetricsF metrics_of(const QPainter& painter) { return QFontMetricsF(painter.font(), painter.device()); }

}  // namespace

void GPC::set_anti_alias(bool on) { painter.setRenderHint(QPainter::Antialiasing, on); }

void GPC::translate(const glm::vec2& d) { painter.translate(d.x, d.y); }
void GPC::translate(float dx, float dy) { painter.translate(dx, dy); }
void GPC::translate(const QPoint& d) { painter.translate(d); }
void GPC::scale(float s) { painter.scale(s, s); }
void GPC::scale(float sx, float sy) { painter.scale(sx, sy); }
void GPC::shear(float sh, float sv) { painter.shear(sh, sv); }
void GPC::rotate(float degrees) { painter.rotate(degrees); }

void GPC::set_pen(const QColor& colour, float width, Qt::PenStyle style, Cosmetic cosmetic) {
    painter.setPen(make_pen(colour, width, style, cosmetic));
}

const QFont& GPC::font() const { return painter.font(); }

void GPC::set_font_point_size(float size) {
    // The painter hands out its font read-only, so a copy is resized and set back.
    QFont sized = painter.font();
    // The cast truncates toward zero: 10.7 becomes 10.
    sized.setPointSize(static_cast<int>(size));
    painter.setFont(sized);
}

void GPC::fill_rect(float x, float y, float w, float h, const QColor& colour) {
    fill_rect(vx::math::Rect(x, y, w, h), colour);
}

void GPC::fill_rect(const vx::math::Rect& r, const QColor& colour) { painter.fillRect(to_qrect(r), colour); }

void GPC::draw_rect(const vx::math::Rect& r, QColor colour, float width, Qt::PenStyle style, Cosmetic cosmetic) {
    // Only the pen is replaced, so a brush the caller set beforehand also fills the box; the guard
    // brings the old pen back on return.
    GPC_Guard guard(*this);
    set_pen(colour, width, style, cosmetic);
    const QRectF box = to_qrect(r);
    painter.drawRects(&box, 1);
}

void GPC::draw_rect(float x, float y, float w, float h, QColor colour, float width, Qt::PenStyle style,
                    Cosmetic cosmetic) {
    draw_rect(vx::math::Rect(x, y, w, h), colour, width, style, cosmetic);
}

void GPC::draw_line(const glm::vec2& a, const glm::vec2& b, QColor colour, float width, Qt::PenStyle style,
                    Cosmetic cosmetic) {
    GPC_Guard guard(*this);
    set_pen(colour, width, style, cosmetic);
    const QLineF line(a.x, a.y, b.x, b.y);
    painter.drawLines(&line, 1);
}

void GPC::draw_line(float x1, float y1, float x2, float y2, QColor colour, float width, Qt::PenStyle style,
                    Cosmetic cosmetic) {
    draw_line(glm::vec2(x1, y1), glm::vec2(x2, y2), colour, width, style, cosmetic);
}

void GPC::draw_line(const vx::math::Segment& seg, QColor colour, float width, Qt::PenStyle style,
                    Cosmetic cosmetic) {
    draw_line(seg.start, seg.end, colour, width, style, cosmetic);
}

void GPC::draw_line_direct(const glm::vec2& a, const glm::vec2& b) { painter.drawLine(QLineF(a.x, a.y, b.x, b.y)); }

void GPC::fill_ellipse(const QRectF& box, const QColor& colour) {
    GPC_Guard guard(*this);
    // With no pen the ellipse is just the brush fill, without an outline; the guard restores both
    // afterwards.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    painter.drawEllipse(box);
}

void GPC::draw_ellipse_outline(const QRectF& box, const QColor& colour, float width, Qt::PenStyle style,
                               Cosmetic cosmetic) {
    GPC_Guard guard(*this);
    set_pen(colour, width, style, cosmetic);
    // NoBrush keeps the inside unpainted even when the caller has a brush set, unlike draw_rect.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box);
}

void GPC::fill_circle(float cx, float cy, float r, const QColor& colour) {
    if (is_positive(r)) {
        // The box spans the centre plus and minus r: centre (10, 20) with r 5 gives a box at (5,
        // 15) of 10 by 10.
        fill_ellipse(QRectF(cx - r, cy - r, 2 * r, 2 * r), colour);
    }
}

void GPC::fill_circle(const glm::vec2& c, float r, const QColor& colour) { fill_circle(c.x, c.y, r, colour); }

void GPC::draw_circle(float cx, float cy, float r, QColor colour, float width, Qt::PenStyle style,
                      Cosmetic cosmetic) {
    if (is_positive(r)) {
        draw_ellipse_outline(QRectF(cx - r, cy - r, 2 * r, 2 * r), colour, width, style, cosmetic);
    }
}

void GPC::draw_circle(const glm::vec2& c, float r, QColor colour, float width, Qt::PenStyle style,
                      Cosmetic cosmetic) {
    draw_circle(c.x, c.y, r, colour, width, style, cosmetic);
}

void GPC::fill_oval(float cx, float cy, float w, float h, const QColor& colour) {
    if (is_positive(w) && is_positive(h)) {
        // w and h are full sizes, so the box starts half of each from the centre: centre (10, 20),
        // w 8, h 4 gives a box at (6, 18) of 8 by 4.
        fill_ellipse(QRectF(cx - w / 2, cy - h / 2, w, h), colour);
    }
}

void GPC::fill_oval(const glm::vec2& c, float w, float h, const QColor& colour) { fill_oval(c.x, c.y, w, h, colour); }

void GPC::draw_oval(float cx, float cy, float w, float h, QColor colour, float width, Qt::PenStyle style,
                    Cosmetic cosmetic) {
    if (is_positive(w) && is_positive(h)) {
        draw_ellipse_outline(QRectF(cx - w / 2, cy - h / 2, w, h), colour, width, style, cosmetic);
    }
}

void GPC::draw_oval(const glm::vec2& c, float w, float h, QColor colour, float width, Qt::PenStyle style,
                    Cosmetic cosmetic) {
    draw_oval(c.x, c.y, w, h, colour, width, style, cosmetic);
}

void GPC::draw_text(const glm::vec2& pos, const QString& text, int pointSize, const QColor& colour,
                    TextAlignY align) {
    GPC_Guard guard(*this);
    // Font size, pen and transform changes all stay inside the guard, so the caller's painter is
    // unchanged afterwards.
    set_font_point_size(static_cast<float>(pointSize));
    painter.setPen(colour);
    // Undo the canvas's y flip around the anchor so the glyphs stand upright.
    painter.translate(pos.x, pos.y);
    // After this flip y grows downward from the anchor, as in Qt's own text layout, so a positive
    // y offset moves the text down on screen.
    painter.scale(1, -1);
    // Taken after the font size is set, so ascent and descent match the glyphs about to be drawn.
    const QFontMetricsF metrics = metrics_of(painter);
    switch (align) {
        case TextAlignY::BASELINE:
            painter.drawText(QPointF(0, 0), text);
            break;
        case TextAlignY::TOP:
            // The baseline sits one ascent below the anchor, which puts the top of the text on it:
            // an ascent of 12 puts the baseline 12 units down.
            painter.drawText(QPointF(0, metrics.ascent()), text);
            break;
        case TextAlignY::BOTTOM:
            // The baseline moves up by the descent, so descenders end at the anchor.
            painter.drawText(QPointF(0, -metrics.descent()), text);
            break;
    }
}

void GPC::draw_text(float x, float y, const QString& text, int pointSize, const QColor& colour, TextAlignY align) {
    draw_text(glm::vec2(x, y), text, pointSize, colour, align);
}

void GPC::draw_text_screen(float x, float y, const QString& text) { painter.drawText(QPointF(x, y), text); }

void GPC::draw_text_screen(const glm::vec2& pos, const QString& text, int pointSize, const QColor& colour) {
    GPC_Guard guard(*this);
    set_font_point_size(static_cast<float>(pointSize));
    painter.setPen(colour);
    painter.drawText(QPointF(pos.x, pos.y), text);
}

void GPC::draw_string(const glm::vec2& pos, const QString& text) { draw_text_screen(pos.x, pos.y, text); }

void GPC::draw_string(const glm::vec2& pos, const char* text) {
    // Non-null text is decoded as UTF-8.
    draw_string(pos, text == nullptr ? QString() : QString::fromUtf8(text));
}

vx::math::Size GPC::measure_string(const QString& text) const {
    const QFontMetricsF metrics = metrics_of(painter);
    // The width is the advance, where following text would start, and the height is the font's
    // full height rather than that of these characters; measure_string_bounds gives the
    // characters' box instead.
    return {static_cast<float>(metrics.horizontalAdvance(text)), static_cast<float>(metrics.height())};
}

vx::math::Size GPC::measure_string_bounds(const QString& text) const {
    const QRectF bounds = metrics_of(painter).boundingRect(text);
    return {static_cast<float>(bounds.width()), static_cast<float>(bounds.height())};
}

float GPC::line_height() const {
    // Line spacing is the font height plus leading, the distance from one baseline to the next.
    return static_cast<float>(metrics_of(painter).lineSpacing());
}

}  // namespace vx::qt
