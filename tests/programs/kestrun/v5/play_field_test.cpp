/*
 * Tests the play field's state word, travel time, timer ticks, drawing, sound and rally flow
 * through the shared field fixture, and the sound machine thread on its own. Every TEST_F gets a
 * new FieldTest, so the aliases only group tests by topic; the fixture provides the field, the
 * captured log, playStats, connection and the sound pointers. Ticks are driven by firing the
 * timer's timeout listener by hand instead of waiting on the 16 ms timer. Drawing tests render
 * into an 800 x 400 QImage and check pixels mapped from field coordinates.
 */
#include "field_fixture.h"

#include "kestrun/v5/PlayStats.h"
#include "kestrun/v5/Sounds.h"
#include "kestrun/v5/ThreadSoundMachine.h"
#include "vx/qt/components/GSoundEffect.h"
#include "support/test_env.h"
#include "vx/time/clock.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QSoundEffect>

#include <glm/geometric.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::FieldTest;
namespace ORIENT2D = vx::math::ORIENT2D;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_TRACE;

namespace {

using PlayFieldState = FieldTest;
using PlayFieldTick = FieldTest;
using PlayFieldDrawing = FieldTest;
using PlayFieldSound = FieldTest;
using PlayFieldRally = FieldTest;
using SoundMachine = vx::test::LoggedTest;

// Fires the timer's timeout listener in place of a real timer expiry; the tests read the field's
// state right after, so the tick handler has run by the time this returns.
void tick(PlayField& field) { field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT); }

}  // namespace

// Travel time and velocity are linked: 800 units over 5000 ms gives the 160 units a second checked
// here.
TEST_F(PlayFieldState, StartsAsTheGameWindowExpectsIt) {
    EXPECT_TRUE(field.is_coord_CARTESIAN());
    EXPECT_FLOAT_EQ(field.paddleLeft.pos.x, -380.0f);
    EXPECT_FLOAT_EQ(field.paddleRight.pos.x, 380.0f);
    EXPECT_EQ(field.paddleLeft.name, "LEFT");
    EXPECT_EQ(field.paddleRight.name, "RIGHT");
    EXPECT_FLOAT_EQ(field.ball.velocity, 160.0f);
    EXPECT_EQ(field.tm_travel(), 5000);
    EXPECT_TRUE(field.timer.isActive());
    EXPECT_EQ(field.timer.interval(), 16);
    EXPECT_TRUE(field.is_master());
    EXPECT_TRUE(field.is_left_side());
    EXPECT_TRUE(field.is_state_offline());
    EXPECT_FALSE(field.is_out_of_field());
}

// The listener counts only real changes: CONNECTED1 set twice counts once, then CONNECTED2, RUN on
// and RUN off bring the total to 4.
TEST_F(PlayFieldState, EachChangeOfTheStateWordIsReportedOnce) {
    // Without callbacks the reported word follows all the same.
    field.set_state_CONNECTED2(true);
    // playStateFired follows the word even with no listener attached.
    EXPECT_EQ(field.playStateFired, static_cast<std::uint32_t>(PLAY_STATE::CONNECTED2));
    field.set_state_CONNECTED2(false);

    int fired = 0;
    field.listener_state_changed += [&]() { ++fired; };
    field.set_state_CONNECTED1(true);
    field.set_state_CONNECTED1(true);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(field.is_state_offline());
    EXPECT_FALSE(field.is_state_2_players());
    field.set_state_CONNECTED2(true);
    EXPECT_TRUE(field.is_state_2_players());
    // RUN shows up as the PLAY bit, as the text form below confirms.
    field.set_state_RUN(true);
    EXPECT_TRUE(field.is_state_PLAY());
    field.set_state_RUN(false);
    EXPECT_EQ(fired, 4);
    // After RUN is cleared, only the two connection bits remain.
    EXPECT_EQ(field.playState, static_cast<std::uint32_t>(PLAY_STATE::CONNECTED1 | PLAY_STATE::CONNECTED2));
    EXPECT_EQ(field.playStateFired, field.playState);

    // The state's text form, as the window logs it.
    EXPECT_EQ(PLAY_STATE::to_string(field.playState), "CONNECTED1 | CONNECTED2");
    EXPECT_EQ(PLAY_STATE::to_string(PLAY_STATE::CONNECTED2 | PLAY_STATE::PLAY), "CONNECTED2 | PLAY");
    // An empty word gives an empty text.
    EXPECT_EQ(PLAY_STATE::to_string(0), "");
}

TEST_F(PlayFieldState, TravelTimeIsKeptInWholeMillisecondsWithinRange) {
    // Each row gives the requested ms, the seconds returned, the resulting velocity (800 divided
    // by those seconds) and what tm_travel then reports. A request of 0 is raised to 1 ms, so 800
    // / 0.001 = 800000. A request of 20000 keeps 20 s and 40 units a second, yet reports 10000.
    const struct {
        unsigned long long ms;
        float seconds;
        float velocity;
        int reported;
    } cases[] = {
        {0, 0.001f, 800000.0f, 1},  {1, 0.001f, 800000.0f, 1},    {990, 0.99f, 800.0f / 0.99f, 990},
        {5000, 5.0f, 160.0f, 5000}, {20000, 20.0f, 40.0f, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_FLOAT_EQ(field.set_tm_travel(c.ms), c.seconds);
        EXPECT_FLOAT_EQ(field.ball.velocity, c.velocity);
        EXPECT_EQ(field.tm_travel(), c.reported);
    }
    // The debug log records the ms as requested, 0, not the 1 ms it is raised to.
    EXPECT_EQ(at(LEVEL_DEBUG).front(), "PlayField::set_tm_travel, ms:0");
}

// Without on_play each tick reports a frame count of 0 and leaves the ball where it was.
TEST_F(PlayFieldTick, OutsideARallyOnlyReportsNoFrames) {
    std::vector<unsigned int> fps;
    field.listener_fps += [&](unsigned int n) { fps.push_back(n); };
    const glm::vec2 before = field.ball.pos;
    tick(field);
    tick(field);
    EXPECT_EQ(fps, (std::vector<unsigned int>{0, 0}));
    EXPECT_EQ(field.ball.pos, before);
}

TEST_F(PlayFieldTick, MovesTheBallByTheWallClockTimeSinceTheLastTick) {
    field.on_play(ORIENT2D::LEFT, 5000);
    const glm::vec2 start = field.ball.pos;
    // The last tick was a tenth of a second ago, much longer than the
    // 16 ms interval: the ball must cover the whole time.
    field.msLastTick = static_cast<std::uint64_t>(vx::time::get_milli_seconds()) - 100;
    tick(field);
    // 100 ms at 160 units a second is 16 units; GE allows for the ms that pass before the tick
    // runs.
    EXPECT_GE(glm::length(field.ball.pos - start), 16.0f);
    EXPECT_GE(field.travelDistance, 16.0f);
    // The tick stores the current time, so the next tick measures from this one.
    EXPECT_GT(field.msLastTick, 0u);
}

TEST_F(PlayFieldTick, AWallClockSteppedBackCountsAsNoTime) {
    field.on_play(ORIENT2D::LEFT, 5000);
    const glm::vec2 start = field.ball.pos;
    const auto now = static_cast<std::uint64_t>(vx::time::get_milli_seconds());
    // A last tick a minute in the future makes the elapsed time negative.
    field.msLastTick = now + 60000;
    tick(field);
    // Negative elapsed time moves nothing and adds no distance.
    EXPECT_EQ(field.ball.pos, start);
    EXPECT_EQ(field.travelDistance, 0.0f);
    EXPECT_LT(field.msLastTick, now + 60000) << "the next tick measures from the clock as it is now";
}

TEST_F(PlayFieldTick, FramesPerSecondAreReportedOncePerSecondOfARally) {
    std::vector<unsigned int> fps;
    field.listener_fps += [&](unsigned int n) { fps.push_back(n); };
    // Rendering to an image goes through the field's paint event, which counts frames.
    QImage image(800, 400, QImage::Format_RGB32);
    field.resize(800, 400);
    field.render(&image);
    field.render(&image);
    EXPECT_TRUE(fps.empty());  // outside a rally the count only grows
    field.set_state_RUN(true);
    // Moving the mark a second back makes the next frame in a rally due to report. The three
    // frames counted so far are reported as 3, and the count starts again from 0.
    field.msFpsMark -= 1000;
    field.render(&image);
    EXPECT_EQ(fps, std::vector<unsigned int>{3});
    EXPECT_EQ(field.countFrames, 0u);
    // The first frame is marked once, for the start-up figure.
    EXPECT_EQ(at(LEVEL_TRACE), (std::vector<std::string>{"PlayField::paintEvent, first frame", "FPS:3"}));
}

TEST_F(PlayFieldDrawing, ShowsFieldPaddlesBallAndTexts) {
    field.resize(800, 400);
    const auto render = [&]() {
        QImage image(800, 400, QImage::Format_RGB32);
        // The red fill shows any pixel the field leaves unpainted; the black checks prove the
        // background is drawn.
        image.fill(Qt::red);
        field.render(&image);
        return image;
    };
    // Pixel (x, y) of field point (fx, fy): the field fills the 800 x 400 widget.
    const auto at_field = [](const QImage& image, float fx, float fy) {
        // Field x from -400 to 400 maps to columns 0 to 800, and y is flipped: field (-380, 20) is
        // pixel (20, 180).
        return QColor(image.pixel(static_cast<int>(400 + fx), static_cast<int>(200 - fy)));
    };
    const auto any_pixel = [](const QImage& image, QRect area, const std::function<bool(QColor)>& is) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (is(QColor(image.pixel(x, y)))) {
                    return true;
                }
            }
        }
        return false;
    };
    // Half-transparent yellow blended over black still has strong red and green and almost no
    // blue.
    const auto yellowish = [](QColor c) { return c.red() > 60 && c.green() > 60 && c.blue() < 20; };
    // Grey has equal channels, which leaves out the yellow text and the red fill.
    const auto greyish = [](QColor c) { return c.red() > 60 && c.red() == c.green() && c.green() == c.blue(); };

    QImage image = render();
    EXPECT_EQ(at_field(image, -300, -100), QColor(Qt::black));
    EXPECT_EQ(at_field(image, 300, 100), QColor(Qt::black));
    EXPECT_EQ(at_field(image, -380, 20), QColor(Qt::yellow));  // own paddle
    EXPECT_EQ(at_field(image, 380, 20), QColor(Qt::white));
    EXPECT_EQ(at_field(image, -380, 50), QColor(Qt::black));  // above the paddle
    EXPECT_EQ(at_field(image, 2, -2), QColor(Qt::white));     // ball at the centre
    EXPECT_EQ(at_field(image, 20, 20), QColor(Qt::black));
    // "0" left in half-transparent yellow, right in grey, with their lowest point on y = 160.
    EXPECT_TRUE(any_pixel(image, QRect(450 - 400, 10, 30, 30), yellowish));
    // Nothing yellow below row 40 shows that the text's lowest point sits on that row.
    EXPECT_FALSE(any_pixel(image, QRect(50, 41, 30, 20), yellowish));
    EXPECT_TRUE(any_pixel(image, QRect(700, 10, 50, 30), greyish));
    // The bottom band, rows 340 to 379, is where a message would appear.
    EXPECT_FALSE(any_pixel(image, QRect(40, 340, 200, 40), greyish));  // no message
    // The dotted centre lines.
    EXPECT_TRUE(any_pixel(image, QRect(100, 200, 20, 1), greyish));
    EXPECT_TRUE(any_pixel(image, QRect(400, 60, 1, 20), greyish));

    field.textMessage = "speed:1000";
    // Switching the own side moves the yellow from the left paddle to the right one.
    field.sideOwn = ORIENT2D::RIGHT;
    image = render();
    EXPECT_TRUE(any_pixel(image, QRect(40, 340, 200, 40), greyish));
    EXPECT_EQ(at_field(image, -380, 20), QColor(Qt::white));
    EXPECT_EQ(at_field(image, 380, 20), QColor(Qt::yellow));
    // Both renders count as frames in the statistics.
    EXPECT_EQ(playStats.frames, 2u);
}

TEST_F(PlayFieldDrawing, ShowsTheBallOfARallyOnlyWhileItRuns) {
    field.resize(800, 400);
    const auto ball_shown = [&]() {
        QImage image(800, 400, QImage::Format_RGB32);
        field.render(&image);
        const glm::vec2 at = field.ball.pos;
        return QColor(image.pixel(static_cast<int>(400 + at.x), static_cast<int>(200 - at.y))) == QColor(Qt::white);
    };
    field.paddleLeft.pos.y = 100.0f;
    field.on_play(ORIENT2D::LEFT, 5000);
    // Advances the rally by one second, so the ball is away from its serve point.
    field.next_frame(1.0f);
    EXPECT_TRUE(ball_shown());
    field.on_stop();
    EXPECT_FALSE(ball_shown());
    // A ball the other player's synchronisation puts on the field after the
    // rally ended here is no ball in play either.
    field.flagMaster = false;
    vx::net::GPlay sync = vx::net::GPlay::from_args("g1:bob", "#", "brelk");
    sync.set_ball({-100.0f, 50.0f}, {1.0f, 0.0f}, 160.0f);
    field.on_play_message(sync, vx::net::REMOTE);
    // The position from the remote message is taken over, but the ball is still not drawn.
    EXPECT_EQ(field.ball.pos, glm::vec2(-100.0f, 50.0f));
    EXPECT_FALSE(ball_shown());
}

TEST_F(PlayFieldDrawing, TheRightTextEndsAtTheMarginAtItsOwnSize) {
    field.resize(800, 400);
    const struct {
        const char* text;
        unsigned int fontSize;
    } cases[] = {{"0", 16}, {"g1:maximilian 10", 16}, {"g1:maximilian 10", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.fontSize));
        field.textOtherPlayer = c.text;
        field.fontSize = c.fontSize;
        QImage image(800, 400, QImage::Format_RGB32);
        field.render(&image);
        // The rightmost lit pixel in the band above the text's lowest point (y = 160).
        int inkRight = -1;
        for (int x = image.width() - 1; x >= 0 && inkRight < 0; --x) {
            // Rows 0 to 39 lie above the text's lowest point at row 40.
            for (int y = 0; y < 40; ++y) {
                if (QColor(image.pixel(x, y)) != QColor(Qt::black)) {
                    inkRight = x + 1;
                    break;
                }
            }
        }
        // The ink ends short of the advance by the last glyph's right bearing.
        QFont font = field.font();
        font.setPointSize(static_cast<int>(c.fontSize));
        // The metrics use the image as the paint device, so they match the resolution the text was
        // drawn at.
        const qreal bearing = QFontMetricsF(font, &image).rightBearing(QString(c.text).back());
        // The right margin ends at column 750, 50 pixels in from the edge; 2 pixels allow for
        // rounding.
        EXPECT_NEAR(inkRight, 750 - bearing, 2.0);
    }
}

TEST_F(PlayFieldDrawing, EachPlayersTextIsDrawnOverTheHalfItPlays) {
    field.resize(800, 400);
    field.textOwnPlayer = "alice:12345";
    field.textOtherPlayer = "0";
    // The span of lit pixels in the text band of one half, away from the
    // dotted centre line.
    const auto ink_width = [](const QImage& image, int from, int to) {
        int first = -1;
        int last = -1;
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < 40; ++y) {
                if (QColor(image.pixel(x, y)) != QColor(Qt::black)) {
                    // Keeps the first lit column and moves the last one on each further lit
                    // column.
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return first < 0 ? 0 : last - first + 1;
    };
    for (const ORIENT2D::Type own : {ORIENT2D::LEFT, ORIENT2D::RIGHT}) {
        SCOPED_TRACE(ORIENT2D::to_string(own));
        field.sideOwn = own;
        EXPECT_EQ(field.text_over(own), "alice:12345");
        EXPECT_EQ(field.text_over(ORIENT2D::get_opposite(own)), "0");
        QImage image(800, 400, QImage::Format_RGB32);
        field.render(&image);
        // The long text lies over the own half, the "0" over the other.
        const int left = ink_width(image, 0, 395);
        const int right = ink_width(image, 405, 800);
        // The long own text must be more than three times as wide as the "0" on the other half.
        EXPECT_GT(own == ORIENT2D::LEFT ? left : right, 3 * (own == ORIENT2D::LEFT ? right : left));
    }
}

TEST_F(PlayFieldSound, PlaysOnlyWithSoundOnAndASlowEnoughBall) {
    const struct {
        bool on;
        unsigned long long ms;
        bool heard;
    } cases[] = {
        {true, 990, false}, {true, 991, true}, {true, 1000, true}, {false, 5000, false}, {true, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        field.flagSound = c.on;
        field.set_tm_travel(c.ms);
        // Clearing the log per case makes the count belong to this call alone.
        log.clear();
        field.play_sound(sounds::CHAT);
        EXPECT_EQ(log.texts_starting("PlayField::play_sound").size(), c.heard ? 1u : 0u);
    }
    // The fixture's effect pointer is set by the first sound that is actually played.
    ASSERT_NE(gSound, nullptr);
    EXPECT_EQ(gSound->get_effect().source(), QUrl("qrc:/zr/shared-res/sounds/msg.wav"));
    EXPECT_EQ(gSoundEndless, nullptr);  // the quiet loop is for Android only

    // A file that is not there: the player says so and keeps what it had.
    field.set_tm_travel(1000);
    // A resource that does not exist leaves a warning and keeps the source it already had.
    field.play_sound(":/zr/shared-res/sounds/missing.wav");
    EXPECT_EQ(
        at(vx::log::LEVEL_WARN),
        std::vector<std::string>{"PanelThreaded::play_sound, does not exist ':/zr/shared-res/sounds/missing.wav'"});
    EXPECT_EQ(gSound->get_effect().source(), QUrl("qrc:/zr/shared-res/sounds/msg.wav"));
}

TEST_F(PlayFieldRally, TheComputingSideReportsTheExitAndEndsTheRally) {
    std::vector<std::string> events;
    field.listener_out_of_field_local += [&](ORIENT2D::Type side) { events.push_back(ORIENT2D::to_string(side)); };
    // Records each state change as whether PLAY is set, so the order of the events can be checked.
    field.listener_state_changed += [&]() { events.push_back(field.is_state_PLAY() ? "PLAY" : "no PLAY"); };
    field.listener_one_hit += [&]() { events.push_back("one hit"); };
    connection.connected = true;
    // With 1000 ms travel the ball moves 800 units a second.
    field.on_play(ORIENT2D::LEFT, 1000);
    field.paddleRight.pos.y = 160.0f;  // out of the way
    // 800 units a second: the ball bounces off the top wall and leaves on the right.
    field.next_frame(1.1f);
    // The order is fixed: the rally starts, the wall hit is reported, the exit side follows, and
    // only then does the rally end.
    EXPECT_EQ(events, (std::vector<std::string>{"PLAY", "one hit", "RIGHT", "no PLAY"}));
    EXPECT_EQ(playStats.hitsTop, 1u);
    EXPECT_NE(field.msLastTick, 0u);
    // The path up to the exit line x = 405: from the serve point (-370, 0) by
    // way of the top wall, mirrored a straight line of 775 x (390 + dy).
    const glm::vec2 mirrored = field.ball.dir * glm::vec2(1.0f, -1.0f);
    // From x = -370 to the exit line at x = 405 is 775 units across; dividing by the x part of the
    // unit direction gives the length of the path.
    EXPECT_NEAR(field.travelDistance, 775.0f / mirrored.x, 0.05f);
    // The statistics record the same distance as the field.
    EXPECT_NEAR(playStats.travelDistance, field.travelDistance, 1e-4f);
    EXPECT_TRUE(at(LEVEL_ERROR).empty());

    // Stopping logs the statistics and forgets the last tick.
    field.set_state_RUN(true);
    field.on_stop();
    EXPECT_EQ(field.msLastTick, 0u);
    EXPECT_FALSE(field.is_state_PLAY());
    EXPECT_EQ(log.texts_starting("STOPPED by user").size(), 1u);
}

TEST(SoundUrl, ResourcesBecomeQrcUrlsAndFilesFileUrls) {
    // A resource path starting with ":" becomes a qrc URL, and an absolute file path becomes a
    // file URL.
    EXPECT_EQ(ThreadSoundMachine::to_sound_url(sounds::CHAT), "qrc:/zr/shared-res/sounds/msg.wav");
    EXPECT_EQ(ThreadSoundMachine::to_sound_url("/tmp/sounds/msg.wav"), "file:///tmp/sounds/msg.wav");
}

TEST_F(SoundMachine, StartsPlaysAndStopsWithoutHanging) {
    {
        ThreadSoundMachine machine;
        machine.start();
        machine.play_sound(sounds::WALL);
        // Waits until the machine's thread writes a known line, so it is running before the second
        // sound and the stop are sent.
        EXPECT_TRUE(vx::test::wait_until([&]() { return log.contains("LAB 4"); }));
        machine.play_sound(sounds::WALL);
        machine.stop_machine();
        // The wait is bounded at 10 s; true means the thread has finished.
        EXPECT_TRUE(machine.wait(10000));
    }
    // Checked after the scope closes, once the machine has been destroyed.
    EXPECT_TRUE(log.contains("BREAK"));
    EXPECT_TRUE(log.contains("ThreadSoundMachine::stop_machine"));
    EXPECT_TRUE(log.contains("  ThreadSoundMachine::play_sound <<<:/zr/shared-res/sounds/Blop1.wav>>>"));

    // Stopped before it ever waits: the destructor ends it.
    ThreadSoundMachine idle;
    // Never stopped or waited on here; it is destroyed at the end of the test.
    idle.start();
}
