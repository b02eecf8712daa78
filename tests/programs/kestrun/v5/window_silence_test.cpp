// A window whose server stops answering, driven as a simulation drives it:
// its socket hands every frame and ping to the test, the test delivers the
// server's frames and pongs or stops, and the window's watch runs on a clock
// the test moves.

#include "window_fixture.h"

#include "kestrun/v5/ServerWatch.h"
#include "vx/qt/components/GLineEdit.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdint>

using namespace kestrun::v5;
using kestrun::v5::test::WindowTest;
using vx::log::LEVEL_WARN;

namespace {

const QString kUser = QStringLiteral("g1:alice");
const std::string kGaveUp = "Window::on_server_watch, the server stopped answering: nothing for 25 s";

}  // namespace

class SilentServerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->serverWatch.set_clock([this] { return now; });
        window->webSocket.set_ping_sink([this] { ++pings; });
        window->post_after_ini(kUser, "pw-alice", "localhost", false);
    }

    /// The connection comes up as the network tells it, and the server
    /// welcomes the login; the test asks the watch itself.
    void connect_and_log_in() {
        window->webSocket.set_frame_sink([](const QString&) {});
        window->webSocket.listener_connected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
        window->timerServerWatch.stop();
        deliver(welcome(kUser, kUser));
    }

    /// The connection ends as the network tells it.
    void disconnect() {
        window->webSocket.set_frame_sink(nullptr);
        window->webSocket.listener_disconnected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }

    void deliver(const QJsonObject& object) {
        vx::net::GWebSocket& socket = window->webSocket;
        socket.listener_text.fire_event(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)),
                                        vx::FIRE_EVENT::DIRECT);
        socket.listener_json.fire_event(object, vx::FIRE_EVENT::DIRECT);
    }

    /// Moves the clock on to `ms` a second at a time, asking the watch each
    /// second as the window's timer does.
    void run_to(std::int64_t ms) {
        while (now < ms) {
            now = std::min(now + 1000, ms);
            window->on_server_watch();
        }
    }

    /// The window closed its connection.
    bool gave_up() const { return window->webSocket.close_state == 1; }

    std::int64_t now = 0;
    int pings = 0;
};

TEST_F(SilentServerTest, AServerSilentFor25SecondsIsLeftWithAWarningAndAHintAndTheGameConnectsAgain) {
    connect_and_log_in();
    run_to(24999);
    EXPECT_EQ(pings, 12);
    EXPECT_FALSE(gave_up());
    EXPECT_TRUE(at(LEVEL_WARN).empty());

    run_to(25000);
    EXPECT_TRUE(gave_up());
    EXPECT_EQ(log.count(LEVEL_WARN, kGaveUp), 1);
    EXPECT_EQ(field().textMessage, QStringLiteral("the server stopped answering\u2026"));
    disconnect();
    EXPECT_FALSE(field().is_state_CONNECTED1());
    EXPECT_FALSE(window->flagLoggedIn);
    EXPECT_EQ(window->indicator->text(), "0");
    EXPECT_EQ(field().textMessage, QStringLiteral("the server stopped answering\u2026"));

    // Offline nothing is watched.
    run_to(60000);
    EXPECT_EQ(pings, 12);
    EXPECT_EQ(log.count(LEVEL_WARN, kGaveUp), 1);

    // The next connection is watched from its start; the hint goes.
    connect_and_log_in();
    EXPECT_TRUE(window->flagLoggedIn);
    EXPECT_TRUE(field().textMessage.isEmpty());
    run_to(84999);
    EXPECT_EQ(pings, 24);
    EXPECT_FALSE(gave_up());
    run_to(85000);
    EXPECT_TRUE(gave_up());
    EXPECT_EQ(log.count(LEVEL_WARN, kGaveUp), 2);

    // Playing offline, the hint goes as the rally starts.
    disconnect();
    EXPECT_EQ(field().textMessage, QStringLiteral("the server stopped answering…"));
    window->flagSeeOfflineHintAgain = false;
    window->on_start_stop();
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_TRUE(field().textMessage.isEmpty());
}

TEST_F(SilentServerTest, EveryFrameAndEveryPongIsASignOfLife) {
    connect_and_log_in();
    run_to(20000);
    deliver(chat("text", "g1:bob"));
    // A frame that is no message at all counts as well.
    now = 40000;
    window->webSocket.listener_text.fire_event(QStringLiteral("no json"), vx::FIRE_EVENT::DIRECT);
    run_to(64999);
    window->webSocket.listener_pong.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    run_to(89998);
    EXPECT_FALSE(gave_up());
    EXPECT_TRUE(window->flagLoggedIn);
    run_to(89999);
    EXPECT_TRUE(gave_up());
}

TEST_F(SilentServerTest, TheTimerAsksTheWatchEverySecondWhileConnected) {
    EXPECT_FALSE(window->timerServerWatch.isActive());
    window->webSocket.set_frame_sink([](const QString&) {});
    window->webSocket.listener_connected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    EXPECT_TRUE(window->timerServerWatch.isActive());
    EXPECT_EQ(window->timerServerWatch.interval(), 1000);
    disconnect();
    EXPECT_FALSE(window->timerServerWatch.isActive());
}
