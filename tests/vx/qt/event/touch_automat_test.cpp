/*
 * Drives GTouchAutomat with made-up touch events and records each gesture its listeners report.
 * touch builds a QTouchEvent from positions, and fingers places two points symmetric about a
 * centre. The fixture's feed passes each event to process_event, while the SetUp listeners append
 * to events, zooms and turns; take hands back and clears the texts seen so far. The tests cover
 * one- and two-finger gestures, the thresholds below which nothing is reported, rotation across
 * the 180 degree seam, state changes and ignored events.
 */
#include "vx/qt/event/GTouchAutomat.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QTouchEvent>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::qt::event::GTouchAutomat;

// Points get ids 0, 1, ... in list order, with the same coordinates as scene and global position;
// the event has no device.
QTouchEvent touch(QEvent::Type type, const QList<QPointF>& positions) {
    QList<QEventPoint> points;
    int id = 0;
    for (const QPointF& p : positions) {
        points.append(QEventPoint(id++, QEventPoint::Updated, p, p));
    }
    return QTouchEvent(type, nullptr, Qt::NoModifier, points);
}

/// Two fingers `distance` apart on a line turned by `degrees`, centred at `center`.
QList<QPointF> fingers(double distance, double degrees, QPointF center = {200, 200}) {
    // Worked example: fingers(100, 0) gives (150,200) and (250,200); fingers(100, 90) gives
    // (200,150) and (200,250).
    const double rad = degrees * M_PI / 180.0;
    const QPointF half(std::cos(rad) * distance / 2, std::sin(rad) * distance / 2);
    return {center - half, center + half};
}

/// The automaton's gestures as texts, in the order they were reported.
class TouchAutomat : public vx::test::LoggedTest {
protected:
    void SetUp() override {
        // toPoint rounds the delta to whole pixels, so a step of (0.2, 0.2) prints as "0,0".
        automat.listener_delta += [this](const QPointF& d) {
            events.push_back(vx::str::xprintF(0, "delta $", d.toPoint()));
        };
        automat.listener_pan += [this](const int& d) { events.push_back(vx::str::xprintF(0, "pan $", d)); };
        automat.listener_zoom += [this](const float& r) {
            events.push_back(vx::str::xprintF(0, "zoom $", r));
            zooms.push_back(r);
        };
        automat.listener_rotate += [this](const float& deg) {
            events.push_back(vx::str::xprintF(0, "rotate $", deg));
            turns.push_back(deg);
        };
    }

    void feed(QEvent::Type type, const QList<QPointF>& positions) {
        QTouchEvent e = touch(type, positions);
        automat.process_event(&e);
    }

    // Returns the collected texts and leaves events empty, so each check sees only what the latest
    // feeds produced.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    GTouchAutomat automat;
    std::vector<std::string> events;
    std::vector<float> zooms;
    std::vector<float> turns;
};

TEST_F(TouchAutomat, OneFingerReportsDeltaThenRoundedPan) {
    feed(QEvent::TouchBegin, {{0, 0}});
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(automat.state, GTouchAutomat::ONE_FINGER);

    // The step from (0,0) to (3,4) gives delta 3,4 and a pan of 5, the length of that step.
    feed(QEvent::TouchUpdate, {{3, 4}});
    EXPECT_EQ(take(), (std::vector<std::string>{"delta 3,4", "pan 5"}));

    // Below half a pixel: the raw movement is reported, no pan.
    feed(QEvent::TouchUpdate, {{3.2, 4.2}});
    EXPECT_EQ(take(), (std::vector<std::string>{"delta 0,0"}));
}

TEST_F(TouchAutomat, SmallStepsDoNotAddUp) {
    feed(QEvent::TouchBegin, {{0, 0}});
    // The two-finger TouchBegin switches to the two-finger state. No step crosses a threshold, yet
    // fifty steps add up to 15 px and 2.5 degrees; no event at all means each update is measured
    // against the previous one, not the start.
    feed(QEvent::TouchBegin, {fingers(100, 0)});
    for (int i = 1; i <= 50; ++i) {
        // The midpoint creeps 0.3 px and the line turns 0.05 degrees per step.
        feed(QEvent::TouchUpdate, fingers(100, 0.05 * i, QPointF(200 + 0.3 * i, 200)));
    }
    EXPECT_TRUE(take().empty());

    feed(QEvent::TouchBegin, {{0, 0}});
    for (int i = 1; i <= 50; ++i) {
        // With one finger, the 0.3 px steps still report a delta each time but never a pan.
        // rfind(prefix, 0) == 0 is a starts-with test.
        feed(QEvent::TouchUpdate, {{0.3 * i, 0}});
    }
    for (const std::string& e : take()) {
        EXPECT_EQ(e.rfind("delta", 0), 0u) << e;
    }
}

TEST_F(TouchAutomat, TwoFingersReportPanZoomAndRotationPastTheirThresholds) {
    feed(QEvent::TouchBegin, fingers(100, 0));
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(automat.state, GTouchAutomat::TWO_FINGERS);

    // 100.05 / 100 = 1.0005 lies within 0.001 of 1, so no zoom is reported.
    feed(QEvent::TouchUpdate, fingers(100.05, 0));
    EXPECT_TRUE(take().empty()) << "a ratio within 0.001 of 1 is no zoom";

    feed(QEvent::TouchUpdate, fingers(101, 0));
    ASSERT_EQ(zooms.size(), 1u);
    // The base is 100.05, not 100: the last distance is kept even on an update that reported
    // nothing.
    EXPECT_NEAR(zooms[0], 101.0 / 100.05, 1e-5);

    feed(QEvent::TouchUpdate, fingers(101, 0.05));
    EXPECT_TRUE(turns.empty()) << "0.05 degrees is no rotation";

    // From 0.05 to 2.05 degrees is a 2 degree turn, again measured from the unreported previous
    // angle.
    feed(QEvent::TouchUpdate, fingers(101, 2.05));
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0], 2.0f, 1e-3);

    take();
    // The centre moves from (200,200) to (230,240), a (30,40) step of length 50. Distance and
    // angle stay the same, so only "pan 50" is reported, with no delta in the two-finger state.
    feed(QEvent::TouchUpdate, fingers(101, 2.05, {230, 240}));
    EXPECT_EQ(take(), (std::vector<std::string>{"pan 50"}));
    // 101 / 100.05 is about 1.0095, which the debug line prints with two decimals as 1.01.
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GTouchAutomat::on_zoom, delta:1.01"));
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GTouchAutomat::on_rotate, degree:2.00"));
}

TEST_F(TouchAutomat, RotationAcrossTheLeftPointingLineIsTheSmallTurn) {
    feed(QEvent::TouchBegin, fingers(100, 179));
    // Going from 179 to -179 counts as a +2 degree turn rather than -358; the next step to 178
    // gives -3.
    feed(QEvent::TouchUpdate, fingers(100, 181));  // atan2 gives -179 here
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0], 2.0f, 1e-3);

    feed(QEvent::TouchUpdate, fingers(100, 178));
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_NEAR(turns[1], -3.0f, 1e-3);
}

TEST_F(TouchAutomat, TransitionsBetweenIdleOneAndTwoFingers) {
    // Lifting one of two fingers: one-finger state, no event; the next move counts.
    feed(QEvent::TouchBegin, fingers(100, 0));
    // One point left: the state drops to ONE_FINGER silently, and that point becomes the base, so
    // the next move (150,200) to (150,210) gives delta 0,10 and pan 10.
    feed(QEvent::TouchUpdate, {{150, 200}});
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(automat.state, GTouchAutomat::ONE_FINGER);
    feed(QEvent::TouchUpdate, {{150, 210}});
    EXPECT_EQ(take(), (std::vector<std::string>{"delta 0,10", "pan 10"}));

    // A second finger joins: two-finger state, no event.
    feed(QEvent::TouchUpdate, fingers(100, 90, {150, 210}));
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(automat.state, GTouchAutomat::TWO_FINGERS);

    struct Ending {
        QEvent::Type type;
        QList<QPointF> points;
    };
    // TouchEnd, TouchCancel and a TouchUpdate with no points each end the touch, return to IDLE
    // and clear last_distance.
    for (const Ending& end : {Ending{QEvent::TouchEnd, {{0, 0}}}, Ending{QEvent::TouchCancel, {{0, 0}}},
                              Ending{QEvent::TouchUpdate, {}}}) {
        feed(QEvent::TouchBegin, {{10, 10}});
        feed(end.type, end.points);
        EXPECT_EQ(automat.state, GTouchAutomat::IDLE) << end.type;
        EXPECT_EQ(automat.last_distance, 0);
        // A new touch starts afresh, not from the point the last one ended at.
        feed(QEvent::TouchBegin, {{500, 500}});
        EXPECT_TRUE(take().empty()) << end.type;
        feed(QEvent::TouchEnd, {});
    }
    EXPECT_TRUE(log.contains(vx::log::LEVEL_TRACE, "GTouchAutomat::reset_state"));
}

TEST_F(TouchAutomat, OtherEventsAndEmptyListenersAreHarmless) {
    // A mouse move is not handled as touch and leaves the state IDLE.
    QEvent other(QEvent::MouseMove);
    automat.process_event(&other);
    EXPECT_EQ(automat.state, GTouchAutomat::IDLE);

    // With no listeners attached, gestures are still tracked; the recorded distance becomes 150.
    GTouchAutomat bare;
    QTouchEvent begin = touch(QEvent::TouchBegin, fingers(100, 0));
    QTouchEvent update = touch(QEvent::TouchUpdate, fingers(150, 30, {250, 250}));
    bare.process_event(&begin);
    bare.process_event(&update);
    EXPECT_EQ(bare.state, GTouchAutomat::TWO_FINGERS);
    EXPECT_NEAR(bare.last_distance, 150, 1e-9);
}

}  // namespace
