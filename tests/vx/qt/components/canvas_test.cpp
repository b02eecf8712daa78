/*
 * Tests GCanvas coordinate systems, converting widget pixels to and from SCREEN, CARTESIAN, NDC
 * and UV. It also checks the view rectangle each system reports, the painter transform and clip
 * used while drawing, and how mouse positions are rounded. ProbeCanvas lets each test inject its
 * drawing through content and renders into a white image, so pixel checks see only what draw
 * painted. A Cartesian view keeps its aspect ratio, is centred with y pointing up, and leaves
 * bands where the widget is wider or taller. Unknown systems log an error and fall back to the
 * origin or the identity transform.
 */
#include "vx/qt/components/GCanvas.h"
#include "bundle_font.h"
#include "support/LoggedTest.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using vx::qt::GCanvas;
using vx::qt::GPC;
namespace cs = vx::qt::coord_system;
using Canvas = vx::test::LoggedTest;

namespace {

// A canvas whose content is whatever the test hands it.
class ProbeCanvas : public GCanvas {
public:
    // Records the call count and the view rectangle it was given before running the injected
    // content, so tests can check both.
    void draw(GPC& gpc, const vx::math::Rect& view) override {
        ++paints;
        lastView = view;
        if (content) {
            content(gpc, view);
        }
    }

    QImage render_image() {
        // RGB32 has no alpha, so pixels left unpainted stay white.
        QImage image(size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // Without the window background: only what draw() paints shows.
        render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    std::function<void(GPC&, const vx::math::Rect&)> content;
    vx::math::Rect lastView;
    int paints = 0;
};

// The system is switched first because set_view_size is rejected outside CARTESIAN.
void cartesian(GCanvas& canvas, float vw, float vh, int w, int h) {
    canvas.set_coord_system(cs::CARTESIAN);
    canvas.set_view_size(vw, vh);
    canvas.resize(w, h);
}

// Exact match only: blended edge pixels do not count as red.
bool is_red(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); }

void expect_vec(const glm::vec2& actual, const glm::vec2& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

}  // namespace

TEST_F(Canvas, ConvertsPixelsToEachCoordinateSystemAndBack) {
    struct Case {
        cs::Type type;
        float vw, vh;  // the Cartesian view
        int w, h;      // the widget
        glm::vec2 pixel;
        glm::vec2 logical;
    };
    // Cartesian 800x400 in 400x400: scale min(400/800, 400/400)=0.5, view rows 100..299, so pixel
    // 400,100 is ((400-200)/0.5, (200-100)/0.5)=(400,200). NDC uses half the height per unit on
    // both axes, 50 pixels here, so pixel 0,100 is (-100/50, -50/50)=(-2,-1). UV divides by width
    // and height without flipping y, so 100,25 is 0.5,0.25.
    const Case cases[] = {
        {cs::SCREEN, 1, 1, 200, 100, {17, 33}, {17, 33}},
        // 800 x 400 in 1000 x 400: scale 1, 100-pixel bands left and right.
        {cs::CARTESIAN, 800, 400, 1000, 400, {500, 200}, {0, 0}},
        {cs::CARTESIAN, 800, 400, 1000, 400, {900, 0}, {400, 200}},
        {cs::CARTESIAN, 800, 400, 1000, 400, {100, 400}, {-400, -200}},
        // 800 x 400 in 400 x 400: scale 0.5, the view fills the width.
        {cs::CARTESIAN, 800, 400, 400, 400, {400, 100}, {400, 200}},
        {cs::CARTESIAN, 800, 400, 400, 400, {0, 200}, {-400, 0}},
        {cs::NDC, 1, 1, 200, 100, {100, 50}, {0, 0}},
        {cs::NDC, 1, 1, 200, 100, {150, 0}, {1, 1}},
        {cs::NDC, 1, 1, 200, 100, {0, 100}, {-2, -1}},
        {cs::UV, 1, 1, 200, 100, {100, 25}, {0.5f, 0.25f}},
        {cs::UV, 1, 1, 200, 100, {200, 100}, {1, 1}},
    };
    for (const Case& c : cases) {
        GCanvas canvas;
        canvas.set_coord_system(c.type);
        if (c.type == cs::CARTESIAN) {
            canvas.set_view_size(c.vw, c.vh);
        }
        canvas.resize(c.w, c.h);
        const std::string what = cs::to_string(c.type) + " " + std::to_string(c.w) + "x" + std::to_string(c.h);
        expect_vec(canvas.convert_to_coord_system(c.pixel), c.logical, what);
        expect_vec(canvas.convert_from_coord_system(c.logical), c.pixel, what);
        // A point with a fractional and a negative coordinate must survive the round trip in every
        // system.
        expect_vec(canvas.convert_to_coord_system(canvas.convert_from_coord_system({0.3f, -7.25f})), {0.3f, -7.25f},
                   what + " round trip");
    }
}

TEST_F(Canvas, AnEmptyWidgetMapsEveryPixelToTheOriginExceptOnTheScreen) {
    for (const cs::Type type : {cs::CARTESIAN, cs::NDC, cs::UV}) {
        GCanvas canvas;
        canvas.set_coord_system(type);
        // Zero width: every non-screen system returns 0,0 in both directions.
        canvas.resize(0, 50);
        expect_vec(canvas.convert_to_coord_system({10, 20}), {0, 0}, cs::to_string(type));
        expect_vec(canvas.convert_from_coord_system({10, 20}), {0, 0}, cs::to_string(type));
    }
    GCanvas screen;
    screen.resize(0, 50);
    expect_vec(screen.convert_to_coord_system({10, 20}), {10, 20}, "SCREEN");
}

TEST_F(Canvas, ViewRectanglesPerSystem) {
    // Only SCREEN takes its view from this pixel size; the other systems report the same rectangle
    // regardless.
    const vx::math::ViewPort vp(200, 100);
    struct Case {
        cs::Type type;
        vx::math::Rect view;
    };
    const Case cases[] = {
        {cs::SCREEN, {0, 0, 200, 100}},
        {cs::CARTESIAN, {-400, -200, 800, 400}},
        {cs::NDC, {-1, -1, 2, 2}},
        {cs::UV, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        GCanvas canvas;
        canvas.set_coord_system(c.type);
        if (c.type == cs::CARTESIAN) {
            canvas.set_view_size(800, 400);
        }
        const vx::math::Rect view = canvas.get_view_rect(vp);
        EXPECT_EQ(view.x, c.view.x) << cs::to_string(c.type);
        EXPECT_EQ(view.y, c.view.y) << cs::to_string(c.type);
        EXPECT_EQ(view.width, c.view.width) << cs::to_string(c.type);
        EXPECT_EQ(view.height, c.view.height) << cs::to_string(c.type);
    }
}

TEST_F(Canvas, UnknownSystemLogsAndFallsBackToPixelsOrTheOrigin) {
    // Unknown values print as COORDINATE_SYSTEM followed by the number.
    EXPECT_EQ(cs::to_string(7), "COORDINATE_SYSTEM:7");
    EXPECT_EQ(cs::to_string(cs::NDC), "NDC");

    ProbeCanvas canvas;
    // A value outside the known systems: each conversion, the view query and the transform setup
    // log one error.
    canvas.set_coord_system(static_cast<cs::Type>(7));
    canvas.resize(20, 10);
    expect_vec(canvas.convert_to_coord_system({5, 5}), {0, 0}, "to");
    expect_vec(canvas.convert_from_coord_system({5, 5}), {0, 0}, "from");
    canvas.content = [](GPC& gpc, const vx::math::Rect&) { gpc.fill_rect(0, 0, 5, 5, Qt::red); };
    const QImage image = canvas.render_image();
    // Identity transform: the rectangle hangs down from pixel row 0.
    EXPECT_TRUE(is_red(image, 0, 0));
    // The fallback view is the widget's pixel width, 20.
    EXPECT_EQ(canvas.lastView.width, 20.0f);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), (std::vector<std::string>{
                                            "GCanvas::convert_to_coord_system, unknown coordSystem:7",
                                            "GCanvas::convert_from_coord_system, unknown coordSystem:7",
                                            "GCanvas::get_view_rect, unknown coordSystem:7",
                                            "GCanvas::setup_transform, unknown coordSystem:7",
                                        }));
}

TEST_F(Canvas, ViewSizeIsTakenOnlyPositiveAndOnlyInCartesian) {
    GCanvas canvas;
    // Rejected because the canvas starts in SCREEN, as the first error line shows.
    canvas.set_view_size(800, 400);
    canvas.set_coord_system(cs::CARTESIAN);
    canvas.set_view_size(800, 400);
    canvas.set_view_size(0, 5);
    // NaN is caught as invalid, as are zero and negative sizes.
    canvas.set_view_size(std::numeric_limits<float>::quiet_NaN(), 5);
    canvas.set_view_size(10, -1);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR),
              (std::vector<std::string>{
                  "GCanvas::set_view_size, w:800.00, h:400.00 only valid for CARTESIAN, current system:'SCREEN'",
                  "GCanvas::set_view_size, invalid size, w:0.00, h:5.00",
                  "GCanvas::set_view_size, invalid size, w:nan, h:5.00",
                  "GCanvas::set_view_size, invalid size, w:10.00, h:-1.00",
              }));
    EXPECT_EQ(at(vx::log::LEVEL_INFO), std::vector<std::string>{"GCanvas::set_view_size, 800.00x400.00"});
    // The accepted 800x400 survives the rejected calls; the viewport argument does not change a
    // Cartesian view.
    const vx::math::Rect view = canvas.get_view_rect({1, 1});
    EXPECT_EQ(view.width, 800.0f);
    EXPECT_EQ(view.height, 400.0f);
}

TEST_F(Canvas, PaintsInYUpCoordinatesClippedToTheView) {
    ProbeCanvas canvas;
    cartesian(canvas, 800, 400, 1000, 400);
    // Far larger than the view: only the view may turn red.
    canvas.content = [](GPC& gpc, const vx::math::Rect&) { gpc.fill_rect(-2000, -2000, 4000, 4000, Qt::red); };
    QImage image = canvas.render_image();
    // At scale 1 the view covers columns 100..899 and all rows, so its corners are red and the
    // side bands are not.
    EXPECT_TRUE(is_red(image, 100, 0));
    EXPECT_TRUE(is_red(image, 899, 399));
    EXPECT_FALSE(is_red(image, 99, 200));
    EXPECT_FALSE(is_red(image, 900, 200));

    // Without the clip the oversized rectangle reaches both widget edges.
    canvas.set_clip_enabled(false);
    image = canvas.render_image();
    EXPECT_TRUE(is_red(image, 0, 200));
    EXPECT_TRUE(is_red(image, 999, 200));
}

TEST_F(Canvas, DrawGetsTheViewAndYPointsUp) {
    ProbeCanvas canvas;
    cartesian(canvas, 800, 400, 400, 400);
    // The top-right quarter of the view, lower-left corner at the origin.
    canvas.content = [](GPC& gpc, const vx::math::Rect& view) {
        // view.right() is 400 and view.top() is 200, so this fills logical x 0..400 and y 0..200.
        gpc.fill_rect(0, 0, view.right(), view.top(), Qt::red);
    };
    const QImage image = canvas.render_image();
    EXPECT_EQ(canvas.lastView.x, -400.0f);
    EXPECT_EQ(canvas.lastView.top(), 200.0f);
    // Scale 0.5: the view covers rows 100..299, its upper half rows 100..199.
    EXPECT_TRUE(is_red(image, 300, 150));
    // Row 250 is in the lower half of the view, below the origin row 200.
    EXPECT_FALSE(is_red(image, 300, 250));
    // Column 100 lies left of the origin column 200.
    EXPECT_FALSE(is_red(image, 100, 150));
    // Row 50 is in the band above the view.
    EXPECT_FALSE(is_red(image, 300, 50));

    ProbeCanvas ndc;
    ndc.set_coord_system(cs::NDC);
    ndc.resize(200, 100);
    ndc.content = [](GPC& gpc, const vx::math::Rect&) { gpc.fill_rect(0.5f, 0.5f, 0.5f, 0.5f, Qt::red); };
    const QImage square = ndc.render_image();
    // Logical (0.5..1, 0.5..1) is pixels 125..149 across, rows 0..24.
    EXPECT_TRUE(is_red(square, 130, 10));
    EXPECT_FALSE(is_red(square, 130, 30));
    EXPECT_FALSE(is_red(square, 155, 10));
}

TEST_F(Canvas, ChangingTheSystemRepaintsKeepingItDoesNot) {
    ProbeCanvas canvas;
    canvas.resize(50, 50);
    canvas.show();
    ASSERT_TRUE(vx::test::wait_until([&]() { return canvas.paints > 0; }));

    // Reset after the first paint, so only repaints caused below are counted.
    canvas.paints = 0;
    // Setting the system already in use must not schedule a repaint; posted events are flushed so
    // none can still be pending.
    canvas.set_coord_system(cs::SCREEN);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas.paints, 0);

    canvas.set_coord_system(cs::UV);
    EXPECT_TRUE(vx::test::wait_until([&]() { return canvas.paints > 0; }));
}

TEST_F(Canvas, MousePositionsAreTakenFromTheNearestWholePixel) {
    GCanvas canvas;
    canvas.resize(100, 100);
    const auto at_pos = [&](QPointF pos) {
        const QMouseEvent e(QEvent::MouseButtonPress, pos, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return canvas.pos_from_mouse_event(&e);
    };
    // Rounds half away from zero: 10.5 gives 11, 20.4 gives 20, -10.5 gives -11.
    expect_vec(at_pos({10.5, 20.4}), {11, 20}, "halves away from zero");
    expect_vec(at_pos({-10.5, -0.4}), {-11, 0}, "negative");
    // Values beyond int range clamp to the int limits.
    expect_vec(at_pos({3e10, -3e10}), {2147483647.0f, -2147483648.0f}, "clamped");

    cartesian(canvas, 100, 100, 100, 100);
    // A 100x100 view in a 100x100 widget: rounded pixel 50,25 becomes (50-50, 50-25)=(0,25).
    expect_vec(at_pos({50.4, 24.6}), {0, 25}, "cartesian");
}

TEST_F(Canvas, ClicksOnAShownCanvasArriveInLogicalCoordinates) {
    GCanvas canvas;
    cartesian(canvas, 800, 400, 1000, 400);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    glm::vec2 clicked(-1, -1);
    canvas.listener_mouse_press += [&](QMouseEvent* const& e) { clicked = canvas.pos_from_mouse_event(e); };
    // Scale 1 with a 100-pixel band: x = 900-100-400 = 400 and y = 200-100 = 100.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(900, 100));
    expect_vec(clicked, {400, 100}, "click");
}

TEST_F(Canvas, QuadrantOfALogicalPoint) {
    GCanvas canvas;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        glm::vec2 p;
        unsigned int code;
    };
    // The cases pin the codes: one point per quadrant gives 0 to 3, and a y within 0.000001 of
    // zero gives 4. An x that close gives 5, and the origin, a point with both that close, or NaN
    // give 6; only NaN logs an error.
    const Case cases[] = {
        {{1, 1}, 0},  {{-1, 1}, 1}, {{-1, -1}, 2}, {{1, -1}, 3}, {{3, 0.000001f}, 4},
        {{0.000001f, 5}, 5}, {{0, 0}, 6}, {{-0.000001f, 0.000001f}, 6}, {{nan, 1}, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canvas.quadrant_from_point(c.p), c.code) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GCanvas::quadrant_from_point, invalid point:nan, 1.00"});
}

TEST_F(Canvas, LineHeightInLogicalUnits) {
    GCanvas canvas;
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(vx::test::bundle_font());
    GPC gpc(painter);
    // The line height in pixels for the bundle font, the reference for the scaled values below.
    const float pixels = gpc.line_height();
    ASSERT_GT(pixels, 0.0f);

    canvas.resize(400, 200);
    // SCREEN is one logical unit per pixel.
    EXPECT_FLOAT_EQ(canvas.line_height_logical(gpc), pixels);
    cartesian(canvas, 800, 400, 400, 200);
    // An 800x400 view in 400x200 gives 0.5 pixels per unit, so the logical height is twice the
    // pixel height.
    EXPECT_FLOAT_EQ(canvas.line_height_logical(gpc), pixels * 2);
    canvas.set_coord_system(cs::NDC);
    // NDC takes half of the 200-pixel height per unit: pixels/100.
    EXPECT_FLOAT_EQ(canvas.line_height_logical(gpc), pixels / 100);
    canvas.set_coord_system(cs::UV);
    // UV spans the full 200-pixel height: pixels/200.
    EXPECT_FLOAT_EQ(canvas.line_height_logical(gpc), pixels / 200);
}

TEST_F(Canvas, StringOnScreenIsUprightAtTheConvertedPixel) {
    ProbeCanvas canvas;
    canvas.setFont(vx::test::bundle_font());
    cartesian(canvas, 100, 100, 100, 100);
    QTransform during;
    canvas.content = [&](GPC& gpc, const vx::math::Rect&) {
        gpc.get_painter().setPen(Qt::red);
        during = gpc.get_painter().transform();
        // Logical -40,0 in a 100x100 view maps to pixel 10,50.
        canvas.draw_string_screen(gpc, {-40, 0}, "HHH", 12);
        // draw_string_screen must restore the painter transform it changes to draw upright.
        EXPECT_EQ(gpc.get_painter().transform(), during);
    };
    const QImage image = canvas.render_image();
    // Baseline at pixel row 50, starting at column 10: ink above the row.
    QRect box;
    // Builds the bounding box of every non-white pixel, the ink of the string.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.left(), 10);
    EXPECT_LE(box.bottom(), 50);
    // Ink ending between rows 46 and 50 puts the glyphs just above the baseline at row 50,
    // upright.
    EXPECT_GE(box.bottom(), 46);
}
