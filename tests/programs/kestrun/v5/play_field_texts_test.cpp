// The players' texts over the two halves of the play field with a name as
// long as a server takes one, at two widths of the field and two font sizes:
// each text stays in its half, at its place, and its points are drawn.

#include "field_fixture.h"

#include "kestrun/v5/NameBounds.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace kestrun::v5;
using kestrun::v5::test::FieldTest;
namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

using PlayFieldTexts = FieldTest;

constexpr int kHeight = 400;

/// The first and last pixel column of something drawn; -1 for nothing.
struct Columns {
    int first = -1;
    int last = -1;
    bool empty() const { return first < 0; }
    void add(int x) {
        first = first < 0 ? x : std::min(first, x);
        last = std::max(last, x);
    }
};

/// How the field of `width` x 400 pixels lies in its image: it keeps its
/// 2:1 shape at the scale that fits, centred.
struct Layout {
    int width;
    float scale() const { return std::min(static_cast<float>(width) / 800.0f, 1.0f); }
    /// Pixel column of field x.
    int column(float x) const { return static_cast<int>(static_cast<float>(width) / 2.0f + x * scale()); }
    int middle() const { return width / 2; }
    /// Pixel rows from the field's top edge to a little below the texts'
    /// lowest point (y = 160), clear of the paddles and the ball.
    int bandTop() const { return static_cast<int>(kHeight / 2.0f - 200.0f * scale()); }
    int bandBottom() const { return static_cast<int>(kHeight / 2.0f - 150.0f * scale()); }
};

QImage rendered(PlayField& field, const Layout& layout) {
    field.resize(layout.width, kHeight);
    QImage image(layout.width, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    field.render(&image);
    return image;
}

/// The field's columns in the text band whose pixels `is` picks out.
Columns band_columns(const Layout& layout, const std::function<bool(int x, int y)>& is) {
    Columns found;
    for (int x = layout.column(-400.0f); x < layout.column(400.0f); ++x) {
        for (int y = layout.bandTop(); y <= layout.bandBottom(); ++y) {
            if (is(x, y)) {
                found.add(x);
                break;
            }
        }
    }
    return found;
}

// The left text is yellow, the right one white, both at half opacity on black.
bool yellowish(QColor c) { return c.red() > 0 && c.green() > 0 && c.blue() == 0; }
bool greyish(QColor c) { return c.red() > 0 && c.red() == c.green() && c.green() == c.blue(); }

}  // namespace

TEST_F(PlayFieldTexts, ANameAtTheBoundStaysInItsHalfWithItsPointsDrawn) {
    const QString name = QString("Wolfgang_Amadeus_").repeated(4).left(namePartMax);
    ASSERT_EQ(name.size(), 64);
    for (const int width : {500, 1200}) {
        for (const unsigned int fontSize : {10u, 20u}) {
            for (const ORIENT2D::Type longSide : {ORIENT2D::LEFT, ORIENT2D::RIGHT}) {
                SCOPED_TRACE("width " + std::to_string(width) + ", font size " + std::to_string(fontSize) +
                             ", the long name on the " + ORIENT2D::to_string(longSide));
                const Layout layout{width};
                field.fontSize = fontSize;
                const auto draw_with_points = [&](const QString& points) {
                    field.textOwnPlayer = longSide == ORIENT2D::LEFT ? name + ":" + points : QString("xena:0");
                    field.textOtherPlayer = longSide == ORIENT2D::LEFT ? QString("xena:0") : name + ":" + points;
                    return rendered(field, layout);
                };
                const QImage image = draw_with_points("10");
                const auto colour = [&](int x, int y) { return QColor(image.pixel(x, y)); };
                const int middle = layout.middle();
                const Columns left = band_columns(layout, [&](int x, int y) { return yellowish(colour(x, y)); });
                // The dotted middle line is white as well.
                const Columns right = band_columns(layout, [&](int x, int y) {
                    return std::abs(x - middle) > 1 && greyish(colour(x, y));
                });
                ASSERT_FALSE(left.empty());
                ASSERT_FALSE(right.empty());
                EXPECT_LT(left.last, middle);
                EXPECT_GT(right.first, middle);
                // At their places: the left text begins at its margin, the right one ends at its own.
                EXPECT_NEAR(left.first, layout.column(-350.0f), 3);
                EXPECT_NEAR(right.last, layout.column(350.0f), 3);

                // The points are drawn in full: a change of either digit shows, within the long text.
                const Columns& longText = longSide == ORIENT2D::LEFT ? left : right;
                for (const char* points : {"19", "90"}) {
                    SCOPED_TRACE(std::string("points ") + points);
                    const QImage other = draw_with_points(points);
                    const Columns changed = band_columns(
                        layout, [&](int x, int y) { return image.pixel(x, y) != other.pixel(x, y); });
                    ASSERT_FALSE(changed.empty());
                    EXPECT_GE(changed.first, longText.first);
                    EXPECT_LE(changed.last, longText.last);
                }
            }
        }
    }
}
