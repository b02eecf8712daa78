// Two players on two machines, tried on a second loopback address: the
// stand-alone server listens on 127.0.0.2 with a certificate for it, and the
// games reach it by the server that --host or KESTRUN_REMOTE_HOST names, as
// at start-up, trusting the server's certificate file.

#include "dodge.h"
#include "process_server_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/StartValues.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GRadioButton.h"

#include "support/Argv.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::ProcessServerWindowTest;
using vx::log::LEVEL_ERROR;
using vx::test::wait_until;

namespace {

constexpr int kWaitMs = 10000;

unsigned int points(const Window& w) { return w.me.countPoints + w.opponent.countPoints; }

/// The boxes the window shows, by their text.
std::vector<std::string> boxes() {
    std::vector<std::string> texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            texts.push_back(box->text().toStdString());
        }
    }
    return texts;
}

}  // namespace

class RemoteServerTest : public ProcessServerWindowTest {
protected:
    void SetUp() override {
        ProcessServerWindowTest::SetUp();
        dodger.setInterval(2);
        QObject::connect(&dodger, &QTimer::timeout, [this] {
            for (const auto& w : windows) {
                kestrun::v5::test::dodge(*w->playField);
            }
        });
        dodger.start();
    }

    void TearDown() override {
        dodger.stop();
        windows.clear();
        ProcessServerWindowTest::TearDown();
        qunsetenv("KESTRUN_REMOTE_HOST");
        close_boxes();
    }

    static void close_boxes() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget) != nullptr) {
                delete widget;
            }
        }
    }

    /// The server on 127.0.0.2, its certificate made for `certHost` (none:
    /// localhost and 127.0.0.1 only).
    void start_lan_server(const QString& certHost) {
        QStringList args{"--port", "0", "--listen", "127.0.0.2"};
        if (!certHost.isEmpty()) {
            args << "--cert-host" << certHost;
        }
        const quint16 port = start_server(args);
        ASSERT_GT(port, 0);
        lan = "127.0.0.2:" + QString::number(port);
    }

    /// A game window started with `arguments`, as the entry point starts it.
    Window& start_game(std::vector<std::string> arguments) {
        vx::test::Argv args(std::move(arguments));
        vx::store::GArgv argv;
        argv.set_arguments(args.argc(), args.argv());
        argv.parse();
        const StartValues start = StartValues::read(argv, "group1:Ulvar");
        windows.push_back(make_window());
        Window& w = *windows.back();
        w.set_travel_time(200);
        w.post_after_ini(start.user, start.password, start.host, start.login);
        return w;
    }

    /// What a player does: "connect", the password, the server, "OK".
    void connect_through_dialog(Window& w, bool remote) {
        w.on_dialog_connect();
        ASSERT_TRUE(w.diaConn);
        w.diaConn->editPassword->setText("abc");
        (remote ? w.diaConn->radioRemote : w.diaConn->radioLocal)->setChecked(true);
        for (auto* button : w.diaConn->findChildren<QAbstractButton*>()) {
            if (button->text() == "OK") {
                button->click();
            }
        }
    }

    /// Nothing is on its way to the server: the socket never left its
    /// unconnected state, and the window logged no connection.
    void expect_nothing_connected(const Window& w) {
        QApplication::processEvents();
        EXPECT_EQ(w.webSocket.state(), QAbstractSocket::UnconnectedState);
        EXPECT_EQ(log.count(vx::log::LEVEL_DEBUG, "Window::on_connected **"), 0);
    }

    /// Lines of `level` that start with `start`.
    long count_starting(vx::log::LOG_LEVEL level, const std::string& start) const {
        const auto lines = at(level);
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }

    QString lan;
    std::vector<std::unique_ptr<Window>> windows;
    QTimer dodger;
};

TEST_F(RemoteServerTest, TwoGamesOnTheLanServerPairAndCountAPointAlike) {
    start_lan_server("127.0.0.2");
    const std::string host = lan.toStdString();
    Window& alice = start_game({"--user", "g1:alice", "--pass", "abc", "--host", host, "--login"});
    Window& bob = start_game({"--user", "g1:bob", "--pass", "abc", "--host", host, "--login"});
    ASSERT_TRUE(wait_until(
        [&] {
            return alice.playField->is_state_2_players() && bob.playField->is_state_2_players() &&
                   alice.playField->sideOwn != bob.playField->sideOwn;
        },
        kWaitMs));
    EXPECT_EQ(alice.host, lan);
    EXPECT_EQ(alice.opponent.name, "g1:bob");

    alice.on_start_stop();
    ASSERT_TRUE(wait_until(
        [&] {
            return points(alice) == 1 && points(bob) == 1 && !alice.playField->is_state_PLAY() &&
                   !bob.playField->is_state_PLAY();
        },
        kWaitMs));
    EXPECT_EQ(alice.me.countPoints, bob.opponent.countPoints);
    EXPECT_EQ(alice.opponent.countPoints, bob.me.countPoints);
    EXPECT_EQ(count_starting(vx::log::LEVEL_TRACE, "SSL Errors: "), 0);
}

// The certificate names localhost and 127.0.0.1, not the address the game
// reaches the server by: the game refuses it, and never logs in.
TEST_F(RemoteServerTest, ACertificateForAnotherNameIsRefused) {
    start_lan_server(QString());
    Window& alice = start_game({"--user", "g1:alice", "--pass", "abc", "--host", lan.toStdString(), "--login"});
    ASSERT_TRUE(wait_until([&] { return count_starting(vx::log::LEVEL_TRACE, "SSL Errors: ") == 1; }, kWaitMs));
    ASSERT_TRUE(wait_until([&] { return alice.webSocket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_FALSE(alice.flagLoggedIn);
    EXPECT_EQ(log.count(LEVEL_ERROR, "GWebSocket error 13 => <The host name did not match any of the valid hosts "
                                     "for this certificate>"),
              1);
}

TEST_F(RemoteServerTest, ABadHostOrPortIsAnErrorAndConnectsNothing) {
    struct Case {
        const char* host;
        const char* error;
    };
    const Case cases[] = {
        {"127.0.0.2:0", "--host '127.0.0.2:0': port '0' is not 1-65535"},
        {"127.0.0.2:65536", "--host '127.0.0.2:65536': port '65536' is not 1-65535"},
        {"127.0.0.2:", "--host '127.0.0.2:': no port after ':'"},
        {"game box:8888", "--host 'game box:8888': white space inside"},
        {"wss://127.0.0.2:8888", "--host 'wss://127.0.0.2:8888': not a host name or an address"},
        {"[::1:8888", "--host '[::1:8888': an IPv6 address without its ']'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        log.clear();
        Window& w = start_game({"--user", "g1:alice", "--pass", "abc", "--host", c.host, "--login"});
        ASSERT_TRUE(wait_until(
            [&] { return log.count(LEVEL_ERROR, std::string("Window::try_connect_via_cmd, nothing connected: ") +
                                                     c.error) == 1; },
            kWaitMs));
        EXPECT_EQ(log.count(LEVEL_ERROR, c.error), 1);
        expect_nothing_connected(w);
        // The start says so in a box over the window too.
        const std::vector<std::string> shown{std::string(c.error) + "\nNothing is connected."};
        EXPECT_EQ(boxes(), shown);
        close_boxes();

        // The dialog shows the text on its remote choice, and OK on it says
        // why in a box.
        connect_through_dialog(w, true);
        EXPECT_EQ(w.diaConn->radioRemote->text().toStdString(), c.host);
        EXPECT_EQ(log.count(LEVEL_ERROR, std::string("Window::try_connect, nothing connected: ") + c.error), 1);
        EXPECT_EQ(boxes(), shown);
        expect_nothing_connected(w);
        windows.clear();
    }
}

TEST_F(RemoteServerTest, TheDialogsRemoteChoiceIsTheServerNamedAtStart) {
    start_lan_server("127.0.0.2");
    for (const bool fromEnvironment : {false, true}) {
        SCOPED_TRACE(fromEnvironment ? "KESTRUN_REMOTE_HOST" : "--host");
        std::vector<std::string> args{"--user", "g1:alice", "--pass", "abc"};
        if (fromEnvironment) {
            qputenv("KESTRUN_REMOTE_HOST", lan.toUtf8());
        } else {
            args.insert(args.end(), {"--host", lan.toStdString()});
        }
        Window& w = start_game(args);
        w.on_dialog_connect();
        ASSERT_TRUE(w.diaConn);
        // Chosen already, as a --host of the local server chooses that one.
        EXPECT_TRUE(w.diaConn->radioRemote->isChecked());
        EXPECT_EQ(w.diaConn->radioRemote->text(), lan);
        EXPECT_EQ(w.diaConn->get_host(), lan);
        w.diaConn->close_programmatic();
        connect_through_dialog(w, true);
        ASSERT_TRUE(wait_until([&] { return w.flagLoggedIn; }, kWaitMs));
        EXPECT_EQ(w.host, lan);
        windows.clear();
        qunsetenv("KESTRUN_REMOTE_HOST");
    }
    // --host names the server for the run, over the environment's.
    qputenv("KESTRUN_REMOTE_HOST", "elsewhere.example:9000");
    Window& w = start_game({"--host", lan.toStdString()});
    EXPECT_EQ(w.remote.url(), "wss://" + lan + "/ws/chat?sessid=play");
}
