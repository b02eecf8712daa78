// The game window against a server on 127.0.0.1 that accepts the socket and
// answers the login only when the test says so: nothing says the player is
// online before the welcome, and a login nobody answers is given up.

#include "window_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/dialogs/GMessageBox.h"

#include "chatserver/TestCertificate.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

using namespace kestrun::v5;
using kestrun::v5::test::WindowTest;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_WARN;
using vx::test::settle;
using vx::test::wait_until;

namespace {

/// The box titled `title` that shows over `parent`, if any.
vx::qt::GMessageBox* box_over(QWidget& parent, const QString& title) {
    // Only a visible box with that exact title whose direct parent is `parent` counts, so a box
    // shown over the dialog is not found when searching over the window; nullptr when none
    // matches.
    for (auto* box : parent.findChildren<vx::qt::GMessageBox*>()) {
        if (box->isVisible() && box->windowTitle() == title && box->parentWidget() == &parent) {
            return box;
        }
    }
    return nullptr;
}

}  // namespace

// A TLS WebSocket server on a free local port that keeps the newest connection and counts LOGIN
// frames but never answers; a test answers itself through `member`.
class LoginAnswerTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        WindowTest::SetUpTestSuite();
        // Called once for the whole suite, before any SetUp asks for the same certificate again.
        vx::test::TestCertificate::trusted();
    }

    void SetUp() override {
        const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
        ASSERT_TRUE(cert.is_valid());
        // Secure mode needs the certificate and key set below; VerifyNone asks the connecting
        // window for no certificate of its own.
        server = std::make_unique<QWebSocketServer>(QStringLiteral("silent"), QWebSocketServer::SecureMode);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(cert.certificate);
        config.setPrivateKey(cert.key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        // Drains every pending connection, so `member` ends on the newest one while older sockets
        // stay open and keep counting.
        QObject::connect(server.get(), &QWebSocketServer::newConnection, server.get(), [this] {
            while (QWebSocket* socket = server->nextPendingConnection()) {
                member = socket;
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString& text) {
                    // Text that is not a JSON object parses to an empty object, whose missing
                    // "type" counts nothing; only LOGIN frames raise the count.
                    if (QJsonDocument::fromJson(text.toUtf8()).object().value("type") == "LOGIN") {
                        ++logins;
                    }
                });
            }
        });
        // Port 0 lets the system choose; the environment variable carries that port and is set
        // before WindowTest::SetUp makes the window.
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(server->serverPort()));
        // Set after the window exists; the expected warnings and box text say "within 1 s" because
        // of this value.
        WindowTest::SetUp();
        // The whole attempt, TLS handshake and all, must fit in it.
        window->msAttemptMax = 1000;
    }

    // The window is destroyed before the server its socket reached, and the port variable is
    // removed so no later test inherits it.
    void TearDown() override {
        window.reset();
        server.reset();
        qunsetenv("KESTRUN_LOCAL_PORT");
    }

    // `logins` never resets, so a count of 2 means a second attempt's login; the field must also
    // still be connected at that moment.
    bool login_sent(int count) {
        return wait_until([&] { return logins == count && field().is_state_CONNECTED1(); });
    }

    std::unique_ptr<QWebSocketServer> server;
    /// The newest connection to the server.
    QPointer<QWebSocket> member;
    int logins = 0;
};

TEST_F(LoginAnswerTest, ALoginNobodyAnswersIsGivenUpWithABoxAndItsConnectionClosed) {
    const std::string warning =
        "Window::on_login_unanswered, the server did not answer the login of 'g1:alice' within 1 s";

    // From the command line: Space before the welcome keeps the play page,
    // with a hint, and the box comes over the window.
    window->post_after_ini("g1:alice", "pw-g1:alice", "localhost", true);
    // The login has reached the server, but no welcome will come; Space now must not leave the
    // play page or claim the player is online.
    ASSERT_TRUE(login_sent(1));
    window->on_start_stop();
    EXPECT_EQ(window->panStacked->current_stacked_widget(), window->panPlay);
    EXPECT_FALSE(window->labelInvitation->text().contains("online"));
    EXPECT_EQ(field().textMessage, QStringLiteral("Logging in to the server\u2026"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "Window::on_show_invitation, no invitation: the login is not welcomed yet"));

    vx::qt::GMessageBox* box = nullptr;
    // The assignment inside the condition keeps the found box for the checks after the wait.
    ASSERT_TRUE(wait_until([&] { return (box = box_over(*window, "No answer")) != nullptr; }));
    // %1 is the port the system chose, so the text names the server exactly as it was dialled.
    EXPECT_EQ(box->text(), QStringLiteral("No answer from localhost:%1 within 1 s while logging in.\n"
                                          "Check that it is the chat server's address and port, and that the "
                                          "server runs; then try again.")
                               .arg(server->serverPort()));
    // Giving up closes the connection after the box appears; the indicator then reads 0 and the
    // hint text is cleared.
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }));
    settle();
    EXPECT_EQ(window->indicator->text(), "0");
    EXPECT_TRUE(field().textMessage.isEmpty());
    EXPECT_EQ(window->panStacked->current_stacked_widget(), window->panPlay);
    // The command-line path opens no dialog, neither before nor after giving up.
    EXPECT_FALSE(window->diaConn);
    EXPECT_EQ(log.count(LEVEL_WARN, warning), 1);
    // Closing the box here lets the dialog path below find only its own box.
    box->accept();

    // From the dialog: the box comes over it, and it stays on its form.
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    DialogConnection* dialog = window->diaConn;
    dialog->editPassword->setText("pw-g1:alice");
    // Every button reading OK is clicked, with no early return.
    for (auto* button : dialog->findChildren<vx::qt::GButton*>()) {
        if (button->text() == "OK") {
            button->click();
        }
    }
    // The count is cumulative: 2 is the dialog's login, after the command line's.
    ASSERT_TRUE(login_sent(2));
    ASSERT_TRUE(wait_until([&] { return (box = box_over(*dialog, "No answer")) != nullptr; }));
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }));
    settle();
    // The same dialog object stays open on its form rather than being replaced or closed.
    ASSERT_EQ(window->diaConn, dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->panStacked->current_stacked_widget(), dialog->panForm);
    EXPECT_EQ(log.count(LEVEL_WARN, warning), 2);
    box->accept();
}

TEST_F(LoginAnswerTest, AWelcomeEndsTheWaitAndOnlyThenTheInvitationShows) {
    window->post_after_ini("g1:alice", "pw-g1:alice", "localhost", true);
    ASSERT_TRUE(login_sent(1));
    window->on_start_stop();
    EXPECT_EQ(field().textMessage, QStringLiteral("Logging in to the server\u2026"));

    ASSERT_TRUE(member);
    // The welcome comes from "+" to the logged-in name, with that name alone as the member list.
    member->sendTextMessage(QJsonDocument(welcome("g1:alice", "g1:alice")).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(wait_until([&] { return window->flagLoggedIn; }));
    EXPECT_TRUE(field().textMessage.isEmpty());
    window->on_start_stop();
    EXPECT_EQ(window->panStacked->current_stacked_widget(), window->panInvitation);
    EXPECT_TRUE(window->labelInvitation->text().startsWith("Hello 'alice'  !\nYou are online as 'g1:alice'"));

    // Well past the time for an answer: still online, and nothing given up.
    settle(2 * window->msAttemptMax);
    EXPECT_TRUE(field().is_state_CONNECTED1());
    EXPECT_EQ(window->indicator->text(), "1");
    EXPECT_TRUE(window->findChildren<vx::qt::GMessageBox*>().isEmpty());
    EXPECT_TRUE(at(LEVEL_WARN).empty());
}

// The server may quote the name as it likes (cut short, say): its refusal
// while the login waits refuses that login all the same, at once, with the
// server's text. An error that any other sender writes refuses nothing.
TEST_F(LoginAnswerTest, ARefusalWhileTheLoginWaitsIsThatLoginsHoweverTheServerWritesTheName) {
    // Raised so that only the refusal, not the timeout, can end this attempt within the 2 s wait
    // below.
    window->msAttemptMax = 10000;
    window->post_after_ini("g1:alice", "pw-g1:alice", "localhost", true);
    ASSERT_TRUE(login_sent(1));
    const auto error = [](const QString& from, const QString& to, const QString& text) {
        const QJsonObject object{{"type", "ERROR"}, {"subType", ""}, {"from", from}, {"to", to},
                                 {"ident", 0},      {"code", 1},     {"text", text}};
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    ASSERT_TRUE(member);
    // From a member rather than the server, and naming another sender in its text: it must neither
    // show a box nor close the connection.
    member->sendTextMessage(error("g1:eve", "g1:alice", "login refused: by eve"));
    settle();
    EXPECT_EQ(box_over(*window, "Login refused"), nullptr);
    EXPECT_TRUE(field().is_state_CONNECTED1());

    // The server cuts the name with an ellipsis; the refusal still applies to the pending login of
    // 'g1:alice'.
    const QString because = QStringLiteral("login refused: 'g1:al\u2026' is logged in already");
    member->sendTextMessage(error("+", QStringLiteral("g1:al\u2026"), because));
    vx::qt::GMessageBox* box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = box_over(*window, "Login refused")) != nullptr; }, 2000));
    EXPECT_EQ(box->text(), QStringLiteral("localhost:%1 refused the login of 'g1:alice':\n").arg(server->serverPort()) +
                               because +
                               "\nChoose another name or group, or give the name's own password; then try again.");
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }));
    settle();
    EXPECT_EQ(box_over(*window, "No answer"), nullptr);
    // The refusal ends the attempt itself, so no later "No answer" box follows it.
    EXPECT_EQ(window->attemptStep, AttemptStep::None);
    EXPECT_EQ(log.count(LEVEL_WARN, "Window::on_error_message, login of 'g1:alice' refused: " + because.toStdString()),
              1);
    box->accept();
}
