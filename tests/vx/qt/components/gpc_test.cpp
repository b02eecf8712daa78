/*
 * Tests GPC, a drawing helper over a QPainter, by painting into white 100 x 100 images and
 * examining the pixels that are not white. Canvas sets up the image, the painter and the GPC, with
 * or without the centred y-up transform; done ends painting and has to be called before pixels are
 * read. ink_box, ink_in_row and ink_in_column reduce an image to a bounding box or to counts, and
 * expect_near_box allows one pixel either way. The tests cover the geometry of rects, circles,
 * ovals and lines, pen width under scaling, text alignment compared pixel for pixel with plain Qt,
 * the restoring of painter state, and text measures in the bundled font.
 */
#include "vx/qt/components/GPC.h"
#include "bundle_font.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using vx::qt::Cosmetic;
using vx::qt::GPC;
using vx::qt::TextAlignY;
using vx::test::bundle_font;

namespace {

// A white 100 x 100 image with a painter; `cartesian` puts the origin in
// the middle with y up, one unit a pixel, as the canvas does.
struct Canvas {
    // With cartesian set, logical (x, y) lands on pixel (50 + x, 50 - y); for example (10, 20)
    // becomes (60, 30).
    explicit Canvas(bool cartesian = true) : image(100, 100, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setFont(bundle_font());
        if (cartesian) {
            painter.translate(50, 50);
            painter.scale(1, -1);
        }
    }

    // Ending the painter finishes all drawing into image before it is returned.
    QImage done() {
        painter.end();
        return image;
    }

    QImage image;
    QPainter painter;
    // The members are declared in the order image, painter, gpc, so the painter exists when GPC is
    // built around it.
    GPC gpc{painter};
};

// Only pure white counts as empty, so the grey edge pixels of antialiased shapes count as ink.
bool is_white(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

// Rows and columns holding anything but white.
QRect ink_box(const QImage& image) {
    // The box starts empty, and uniting each inked pixel grows it; an image without ink returns an
    // empty rect, which several tests use to show that nothing was drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!is_white(image, x, y)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Rasterising leaves the edges of round shapes a pixel either way.
void expect_near_box(const QRect& actual, const QRect& expected) {
    EXPECT_NEAR(actual.left(), expected.left(), 1);
    EXPECT_NEAR(actual.top(), expected.top(), 1);
    EXPECT_NEAR(actual.right(), expected.right(), 1);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1);
}

int ink_in_row(const QImage& image, int y) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        count += is_white(image, x, y) ? 0 : 1;
    }
    return count;
}

int ink_in_column(const QImage& image, int x) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        count += is_white(image, x, y) ? 0 : 1;
    }
    return count;
}

}  // namespace

// Every pixel and metric comparison below depends on this font, so it is checked first.
TEST(GPC, BundleFontIsLoaded) { ASSERT_EQ(bundle_font().family(), "Source Code Pro"); }

TEST(GPC, FillRectReachesUpFromItsLowerLeftCorner) {
    Canvas y_up;
    // The arguments are x, y, width and height, with (x, y) the lower-left corner in the y-up
    // space.
    y_up.gpc.fill_rect(0, 0, 10, 5, Qt::red);
    const QImage up = y_up.done();
    // Logical y 0..5 is pixel rows 45..49 above the centre row 50.
    EXPECT_EQ(ink_box(up), QRect(50, 45, 10, 5));
    EXPECT_EQ(up.pixel(50, 45), qRgb(255, 0, 0));

    Canvas plain(false);
    // Without the transform, the same rect runs downward from the top-left pixel.
    plain.gpc.fill_rect(vx::math::Rect(0, 0, 10, 5), Qt::red);
    EXPECT_EQ(ink_box(plain.done()), QRect(0, 0, 10, 5));
}

TEST(GPC, OperationsWithTheirOwnPenBrushOrFontLeaveThePainterAsTheyFoundIt) {
    // Each entry sets its own pen, brush or font. They include an out-of-range alignment and a
    // null C string passed to draw_string.
    const std::pair<const char*, std::function<void(GPC&)>> operations[] = {
        {"draw_line", [](GPC& g) { g.draw_line(-10, -10, 10, 10, Qt::red, 3, Qt::DashLine, Cosmetic::ON); }},
        {"draw_rect", [](GPC& g) { g.draw_rect(-10, -10, 20, 20, Qt::red, 2, Qt::SolidLine, Cosmetic::OFF); }},
        {"draw_circle", [](GPC& g) { g.draw_circle(0, 0, 10, Qt::red, 2, Qt::SolidLine, Cosmetic::ON); }},
        {"fill_circle", [](GPC& g) { g.fill_circle(0, 0, 10, Qt::red); }},
        {"draw_oval", [](GPC& g) { g.draw_oval(0, 0, 20, 10, Qt::red, 2, Qt::DotLine, Cosmetic::ON); }},
        {"fill_oval", [](GPC& g) { g.fill_oval(0, 0, 20, 10, Qt::red); }},
        {"draw_text", [](GPC& g) { g.draw_text(0, 0, "Hg", 20, Qt::red, TextAlignY::BOTTOM); }},
        {"draw_text 3", [](GPC& g) { g.draw_text(0, 0, "Hg", 20, Qt::red, static_cast<TextAlignY>(3)); }},
        {"draw_text_screen", [](GPC& g) { g.draw_text_screen({0, 0}, "Hg", 20, Qt::red); }},
        {"draw_string", [](GPC& g) { g.draw_string({0, 0}, static_cast<const char*>(nullptr)); }},
    };
    for (const auto& [name, operation] : operations) {
        Canvas c;
        c.painter.setPen(QPen(Qt::blue, 1.5));
        c.painter.setBrush(Qt::green);
        const QPen pen = c.painter.pen();
        const QBrush brush = c.painter.brush();
        const QFont font = c.painter.font();
        const QTransform transform = c.painter.transform();

        // After each operation, the pen, brush, font and transform must equal what was set before
        // it.
        operation(c.gpc);
        EXPECT_EQ(c.painter.pen(), pen) << name;
        EXPECT_EQ(c.painter.brush(), brush) << name;
        EXPECT_EQ(c.painter.font(), font) << name;
        EXPECT_EQ(c.painter.transform(), transform) << name;
    }
}

TEST(GPC, CirclesAndOvalsWithoutPositiveSizeDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Canvas c;
    // Radii or sizes of 0, -1 and NaN produce no ink with any of the four calls.
    for (const float r : {0.0f, -1.0f, nan}) {
        c.gpc.fill_circle(0, 0, r, Qt::red);
        c.gpc.draw_circle(0, 0, r, Qt::red, 2, Qt::SolidLine, Cosmetic::ON);
        c.gpc.fill_oval(0, 0, 10, r, Qt::red);
        c.gpc.draw_oval(0, 0, r, 10, Qt::red, 2, Qt::SolidLine, Cosmetic::ON);
    }
    EXPECT_TRUE(ink_box(c.done()).isEmpty());
}

TEST(GPC, CirclesAndOvalsSitAroundTheirCentre) {
    Canvas filled;
    filled.gpc.fill_oval({10, 20}, 20, 10, Qt::red);
    // Centre (10, 20) is pixel (60, 30); the oval spans 20 across, 10 up.
    expect_near_box(ink_box(filled.done()), QRect(50, 25, 20, 10));

    Canvas ring;
    ring.gpc.draw_circle({0, 0}, 20, Qt::red, 1, Qt::SolidLine, Cosmetic::ON);
    const QImage image = ring.done();
    // A one-pixel ring of radius 20 leaves the centre white and inks 20 pixels to the right and 20
    // above.
    EXPECT_TRUE(is_white(image, 50, 50));
    EXPECT_FALSE(is_white(image, 70, 50));
    EXPECT_FALSE(is_white(image, 50, 30));
}

TEST(GPC, RectOutlineUsesTheCurrentBrushOnly) {
    Canvas c;
    c.gpc.draw_rect(vx::math::Rect(-10, 0, 20, 10), Qt::red, 1, Qt::SolidLine, Cosmetic::ON);
    QImage image = c.done();
    // The outline of logical x -10..10 and y 0..10 covers pixel columns 40..60 and rows 40..50, so
    // the box is 21 by 11. The inside stays white because the default brush is empty.
    EXPECT_EQ(ink_box(image), QRect(40, 40, 21, 11));
    EXPECT_TRUE(is_white(image, 50, 45));

    Canvas brushed;
    brushed.painter.setBrush(Qt::blue);
    brushed.gpc.draw_rect(-10, 0, 20, 10, Qt::red, 1, Qt::SolidLine, Cosmetic::ON);
    // draw_rect fills with the painter's current brush, so a blue brush turns the inside blue.
    EXPECT_EQ(brushed.done().pixel(50, 45), qRgb(0, 0, 255));
}

TEST(GPC, CosmeticPenKeepsItsPixelWidthWhileALogicalOneScales) {
    struct Case {
        Cosmetic cosmetic;
        int rows;
    };
    // Under scale(4), a line of width 1 stays 1 pixel tall with a cosmetic pen and becomes 4
    // pixels tall without one. The out-of-range value 7 behaves like OFF.
    for (const Case& c : {Case{Cosmetic::ON, 1}, Case{Cosmetic::OFF, 4}, Case{static_cast<Cosmetic>(7), 4}}) {
        Canvas canvas;
        canvas.gpc.scale(4);
        canvas.gpc.draw_line({-5, 0}, {5, 0}, Qt::black, 1, Qt::SolidLine, c.cosmetic);
        EXPECT_EQ(ink_in_column(canvas.done(), 50), c.rows) << static_cast<int>(c.cosmetic);
    }
}

TEST(GPC, TextStandsUprightWithTheChosenLineOnTheAnchor) {
    // The same text drawn by plain Qt on an untransformed image, its
    // baseline moved by `shift` pixels; GPC must produce exactly that.
    const auto reference = [](float shift) {
        Canvas plain(false);
        QFont font = plain.painter.font();
        font.setPointSize(12);
        plain.painter.setFont(font);
        plain.painter.setPen(Qt::black);
        // The anchor (-10, -10) maps to pixel (40, 60), so the reference baseline sits at row 60 +
        // shift.
        plain.painter.drawText(QPointF(40, 60 + shift), "Hgj");
        return plain.done();
    };
    const QFontMetricsF metrics([] {
        QFont font = bundle_font();
        font.setPointSize(12);
        return font;
    }());

    struct Case {
        TextAlignY align;
        float shift;
    };
    // TOP moves the baseline down by the ascent, so the ascent starts at the anchor. BOTTOM moves
    // it up by the descent, so the descent ends there. For example, an ascent of 12 puts the
    // reference baseline at row 72.
    for (const Case& c : {Case{TextAlignY::BASELINE, 0.0f}, Case{TextAlignY::TOP, float(metrics.ascent())},
                          Case{TextAlignY::BOTTOM, -float(metrics.descent())}}) {
        Canvas canvas;
        canvas.gpc.draw_text({-10, -10}, "Hgj", 12, Qt::black, c.align);
        const QImage drawn = canvas.done();
        EXPECT_FALSE(ink_box(drawn).isEmpty());
        EXPECT_EQ(drawn, reference(c.shift)) << static_cast<int>(c.align);
    }

    Canvas none;
    // An alignment outside the three named values draws nothing.
    none.gpc.draw_text({-10, -10}, "Hgj", 12, Qt::black, static_cast<TextAlignY>(3));
    EXPECT_TRUE(ink_box(none.done()).isEmpty());
}

TEST(GPC, BottomAlignedDescendersEndOnTheAnchorAndTopAlignedAscentStartsThere) {
    Canvas bottom;
    bottom.gpc.draw_text({-40, 0}, "gjy", 20, Qt::black, TextAlignY::BOTTOM);
    // The lowest ink lies just above pixel row 50 (logical y 0).
    const QRect low = ink_box(bottom.done());
    // The descenders of "gjy" end in rows 46..49, just above row 50.
    EXPECT_LE(low.bottom(), 49);
    EXPECT_GE(low.bottom(), 46);

    Canvas top;
    top.gpc.draw_text({-40, 0}, "HÉ", 20, Qt::black, TextAlignY::TOP);
    const QRect high = ink_box(top.done());
    // With TOP, the accent of "É" begins in rows 50..53, at the anchor or just below it.
    EXPECT_GE(high.top(), 50);
    EXPECT_LE(high.top(), 53);
}

TEST(GPC, TextScreenIsMirroredUnderTheYUpTransform) {
    // "L": upright, its wide stroke is at the bottom of the glyph.
    Canvas upright;
    upright.gpc.draw_text({-10, 0}, "L", 40, Qt::black, TextAlignY::BASELINE);
    const QImage up = upright.done();
    const QRect upBox = ink_box(up);
    // The upright "L" has more than twice as much ink in its bottom row as in its top row.
    EXPECT_GT(ink_in_row(up, upBox.bottom()), 2 * ink_in_row(up, upBox.top()));

    Canvas mirrored;
    mirrored.gpc.draw_text_screen({-10, 0}, "L", 40, Qt::black);
    const QImage down = mirrored.done();
    const QRect downBox = ink_box(down);
    // draw_text_screen flips the text under the y-up transform, so the wide stroke comes first and
    // the glyph starts at row 49 or lower.
    EXPECT_GE(downBox.top(), 49);
    EXPECT_GT(ink_in_row(down, downBox.top()), 2 * ink_in_row(down, downBox.bottom()));
}

TEST(GPC, MeasuresFollowThePaintersCurrentFont) {
    Canvas c;
    c.gpc.set_font_point_size(10.9f);
    // A size of 10.9 gives a point size of 10, so the fraction is dropped rather than rounded.
    EXPECT_EQ(c.gpc.font().pointSize(), 10);
    const vx::math::Size small = c.gpc.measure_string("HHHH");
    // An empty string measures 0 wide.
    EXPECT_EQ(c.gpc.measure_string("").width, 0.0f);
    // A monospace font: every character advances alike.
    EXPECT_FLOAT_EQ(small.width, 4 * c.gpc.measure_string("i").width);

    c.gpc.set_font_point_size(20);
    const vx::math::Size large = c.gpc.measure_string("HHHH");
    // Hinting rounds each size on its own: about, not exactly, twice as wide.
    EXPECT_NEAR(large.width / small.width, 2.0f, 0.1f);
    EXPECT_GT(large.height, small.height);
    // The line height is at least the string height, while the ink bounds are positive and no
    // taller than that height.
    EXPECT_GE(c.gpc.line_height(), large.height);
    const vx::math::Size bounds = c.gpc.measure_string_bounds("HHHH");
    EXPECT_GT(bounds.height, 0.0f);
    EXPECT_LE(bounds.height, large.height);
}

TEST(GPC, DrawStringWritesWithThePaintersPenAndFont) {
    Canvas c(false);
    c.painter.setPen(Qt::blue);
    // Without the transform, the text is drawn with the painter's own pen. Its ink starts at x 10
    // and does not reach below row 50, so the point marks the left end of the baseline.
    c.gpc.draw_string({10, 50}, "abc");
    const QRect box = ink_box(c.done());
    EXPECT_FALSE(box.isEmpty());
    EXPECT_LE(box.bottom(), 50);
    EXPECT_GE(box.left(), 10);
}
