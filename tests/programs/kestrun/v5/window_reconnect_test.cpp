// A running game and a stand-alone server that is restarted under it: the
// player's next "connect" reaches the server again, whether it kept its
// key and certificate or had to make a new pair.

#include "process_server_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "vx/qt/components/GLineEdit.h"

#include "support/test_env.h"

#include <QAbstractButton>
#include <QFile>

using kestrun::v5::test::ProcessServerWindowTest;
using vx::test::wait_until;

namespace {

constexpr int kWaitMs = 10000;

}  // namespace

class WindowReconnectTest : public ProcessServerWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(start_local_server(0));
        port = server->port();
        ProcessServerWindowTest::SetUp();
    }

    /// Stops the server; the window sees the connection end.
    bool stop_server() {
        server.reset();
        return wait_until([&] { return !field().is_state_CONNECTED1() && !window->diaConn; }, kWaitMs);
    }

    /// What a player does: "connect", a password, "OK".
    bool connect_through_dialog() {
        window->on_dialog_connect();
        if (!window->diaConn) {
            return false;
        }
        window->diaConn->editPassword->setText("abc");
        for (auto* button : window->diaConn->findChildren<QAbstractButton*>()) {
            if (button->text() == "OK") {
                button->click();
            }
        }
        // Until the server's welcome the dialog stays open on its form; a
        // server stopped before it would leave the dialog there.
        return wait_until([&] { return window->flagLoggedIn; }, kWaitMs);
    }

    size_t count(vx::log::LOG_LEVEL level, const std::string& start) const {
        const auto lines = at(level);
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(start, 0) == 0;
        }));
    }

    /// The port the server listens on, again after each restart.
    quint16 port = 0;
};

TEST_F(WindowReconnectTest, ARunningGameReachesARestartedServerAgain) {
    window->post_after_ini("g1:alice", "abc", "localhost", true);
    ASSERT_TRUE(wait_until([&] { return window->flagLoggedIn; }, kWaitMs));
    const std::string trusting = "trusting the CA certificates of '" + cert().toStdString() + "'";
    EXPECT_EQ(count(vx::log::LEVEL_INFO, trusting), 1u);

    // On the same files: the same certificate, read again unchanged.
    ASSERT_TRUE(stop_server());
    ASSERT_TRUE(start_local_server(port));
    ASSERT_TRUE(connect_through_dialog());
    EXPECT_EQ(count(vx::log::LEVEL_INFO, trusting), 1u);

    // The files lost: a new pair, which the next attempt reads and trusts.
    ASSERT_TRUE(stop_server());
    ASSERT_TRUE(QFile::remove(cert()) && QFile::remove(cert() + ".key"));
    ASSERT_TRUE(start_local_server(port));
    ASSERT_TRUE(connect_through_dialog());
    EXPECT_EQ(count(vx::log::LEVEL_INFO, trusting), 2u);

    EXPECT_EQ(count(vx::log::LEVEL_TRACE, "SSL Errors"), 0u);
}
