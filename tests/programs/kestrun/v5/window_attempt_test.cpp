// An attempt to connect and log in, against what answers at the address
// the player chose: a listener that answers nothing, one that stops after
// the TLS handshake or closes there, no listener at all, a name nobody
// knows, a certificate that is not trusted or made for another name. Each
// failure shows once, in words, over the dialog (or the window), and the
// next attempt reaches the test chat server. Then what the field says when
// the server closes a welcomed connection, the waiting page that two state
// changes ask for, offline play beside an attempt, the keys of the dialog,
// the field's hint while an attempt runs, the keys of the waiting pages,
// where each member who waits behind a match stands, and the names and
// ports the boxes give.

#include "server_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/NameBounds.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/qt/dialogs/GMessageBox.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"
#include "support/SilentListener.h"
#include "support/test_env.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace kestrun::v5;
using kestrun::v5::test::ServerWindowTest;
using kestrun::v5::test::WindowTest;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_INFO;
using vx::log::LEVEL_WARN;
using vx::test::ChatServer;
using vx::test::settle;
using vx::test::SilentListener;
using vx::test::TestCertificate;
using vx::test::wait_until;

namespace {

/// A failure's box comes within this many milliseconds of OK.
constexpr int kBoxMs = 12000;

/// The visible boxes over `parent`.
QList<vx::qt::GMessageBox*> boxes_over(QWidget& parent) {
    QList<vx::qt::GMessageBox*> shown;
    for (auto* box : parent.findChildren<vx::qt::GMessageBox*>()) {
        if (box->isVisible() && box->parentWidget() == &parent) {
            shown << box;
        }
    }
    return shown;
}

/// A port on 127.0.0.1 nothing listens on.
quint16 closed_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

/// What answers at the address an attempt goes to.
struct Peer {
    std::unique_ptr<SilentListener> listener;
    std::unique_ptr<ChatServer> server;
    /// The address as the player writes it.
    QString host;
};

Peer at_loopback(std::unique_ptr<SilentListener> listener) {
    const QString host = QStringLiteral("127.0.0.1:%1").arg(listener->port());
    return Peer{std::move(listener), nullptr, host};
}

Peer serving(std::unique_ptr<ChatServer> server, const QString& address) {
    const QString host = QStringLiteral("%1:%2").arg(address).arg(server->port());
    return Peer{nullptr, std::move(server), host};
}

std::unique_ptr<ChatServer> chat_server(const TestCertificate& cert, const QString& address) {
    auto server = std::make_unique<ChatServer>(cert.certificate, cert.key);
    server->listen(0, QHostAddress(address));
    return server;
}

}  // namespace

class AttemptTest : public ServerWindowTest {
protected:
    void TearDown() override {
        ServerWindowTest::TearDown();
        qunsetenv("KESTRUN_CA_FILE");
    }

    /// The window names `host` as its remote server.
    void name_server(const QString& host) { window->post_after_ini("g1:alice", "pw-alice", host, false); }

    /// "connect", then OK on the local server or the remote one.
    DialogConnection& connect_through_dialog(bool remote) {
        if (!window->diaConn) {
            window->on_dialog_connect();
        }
        DialogConnection& dialog = *window->diaConn;
        (remote ? dialog.radioRemote : dialog.radioLocal)->setChecked(true);
        dialog.buttonOk->click();
        return dialog;
    }

    /// The one box over `parent` within kBoxMs, and no second one after.
    vx::qt::GMessageBox* one_box_over(QWidget& parent) {
        if (!wait_until([&] { return !boxes_over(parent).isEmpty(); }, kBoxMs)) {
            return nullptr;
        }
        settle(300);
        const QList<vx::qt::GMessageBox*> shown = boxes_over(parent);
        EXPECT_EQ(shown.size(), 1);
        return shown.value(0);
    }

    /// Offline, the dialog on its form, free for the next attempt.
    void expect_ready_again(const DialogConnection& dialog) {
        EXPECT_EQ(window->attemptStep, AttemptStep::None);
        EXPECT_FALSE(field().is_state_CONNECTED1());
        EXPECT_EQ(window->indicator->text(), "0");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.panStacked->current_stacked_widget(), dialog.panForm);
        EXPECT_TRUE(dialog.labelAttempt->isHidden());
        EXPECT_TRUE(dialog.buttonOk->isEnabled());
        EXPECT_TRUE(dialog.panFields->isEnabled());
    }

    /// The next attempt, from the same dialog, is welcomed; then the player
    /// leaves again.
    void expect_welcomed_then_leave(bool remote) {
        window->msAttemptMax = 10000;
        connect_through_dialog(remote);
        ASSERT_TRUE(wait_until([&] { return window->flagLoggedIn; }, 10000));
        EXPECT_EQ(window->attemptStep, AttemptStep::None);
        window->disconnect();
        ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }));
        settle();
    }
};

TEST_F(AttemptTest, EachFailureIsOneBoxOverTheDialogWhichStaysUsableForTheNextAttempt) {
    const TestCertificate& trusted = TestCertificate::trusted();
    const TestCertificate untrusted = TestCertificate::generate();
    ASSERT_TRUE(untrusted.is_valid());
    QTemporaryDir dir;
    const QString caFile = dir.filePath("untrusted.pem");
    {
        QFile file(caFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(untrusted.certificate.toPem());
    }
    const QString againNoAnswer =
        "Check that it is the chat server's address and port, and that the server runs; then try again.";

    struct Case {
        const char* name;
        std::function<Peer()> start;
        /// The attempt's limit: lowered where nothing answers. The others
        /// fail at once, or, where the name service does not answer, when it
        /// gives up (10 s for glibc's defaults).
        int msLimit;
        /// The step the dialog names before the failure; empty: none checked.
        QString stepShown;
        QString title;
        /// The box's text, "HOST" standing for the address.
        QString text;
        /// The start of a line the log keeps.
        vx::log::LOG_LEVEL level;
        std::string line;
        /// Done before the next attempt: false, the local server; true, the
        /// same address again.
        std::function<bool()> mend;
    };
    const std::function<bool()> goLocal = [] { return false; };
    const Case cases[] = {
        {"a listener that accepts and never answers",
         [&] { return at_loopback(std::make_unique<SilentListener>(SilentListener::Stage::Tcp, trusted.certificate,
                                                                   trusted.key)); },
         2000, "Securing the connection to HOST\u2026", "No answer",
         "No answer from HOST within 2 s while securing the connection.\n" + againNoAnswer, LEVEL_WARN,
         "Window::on_login_unanswered, no answer from 'HOST' within 2 s while securing the connection", goLocal},
        {"a listener that finishes TLS and never upgrades",
         [&] { return at_loopback(std::make_unique<SilentListener>(SilentListener::Stage::Tls, trusted.certificate,
                                                                   trusted.key)); },
         2000, "Logging in to HOST\u2026", "No answer",
         "No answer from HOST within 2 s while logging in.\n" + againNoAnswer, LEVEL_WARN,
         "Window::on_login_unanswered, no answer from 'HOST' within 2 s while logging in", goLocal},
        {"a listener that closes after TLS",
         [&] { return at_loopback(std::make_unique<SilentListener>(SilentListener::Stage::TlsThenClose,
                                                                   trusted.certificate, trusted.key)); },
         11000, QString(), "Connection closed",
         "HOST closed the connection before it welcomed the login.\n"
         "Try again; if it happens again, the server's log says why.",
         LEVEL_ERROR, "GWebSocket error 1 => <", goLocal},
        {"a closed port", [] { return Peer{nullptr, nullptr, QStringLiteral("127.0.0.1:%1").arg(closed_port())}; },
         11000, QString(), "Connection refused",
         "HOST refused the connection: no server runs there, or a firewall refuses it.\n"
         "Start the server (with --listen for other machines) or open its port, then try again.",
         LEVEL_ERROR, "GWebSocket error <Connection refused> - server running ?", goLocal},
        {"a name nobody knows", [] { return Peer{nullptr, nullptr, QStringLiteral("kestrun-test.invalid:8888")}; },
         11000, QString(), "Server not found",
         "The name of the server HOST is not known on this machine.\n"
         "Check how it is written, or give the server's address instead.",
         LEVEL_ERROR, "GWebSocket error 2 => <Host not found>", goLocal},
        {"a certificate that is not trusted", [&] { return serving(chat_server(untrusted, "127.0.0.1"), "127.0.0.1"); },
         11000, QString(), "Certificate not trusted",
         "The certificate of HOST is not trusted: \"The certificate is self-signed, and untrusted\".\n"
         "Set KESTRUN_CA_FILE to a copy of the server's certificate file, then try again.",
         LEVEL_ERROR, "GWebSocket error 13 => <The certificate is self-signed, and untrusted>",
         [&] {
             qputenv("KESTRUN_CA_FILE", caFile.toUtf8());
             return true;
         }},
        {"a certificate made for another name", [&] { return serving(chat_server(trusted, "127.0.0.2"), "127.0.0.2"); },
         11000, QString(), "Certificate for another name",
         "The certificate of HOST is made for another name.\n"
         "Start the server with --cert-host 127.0.0.2, copy its new certificate file, then try again.",
         LEVEL_ERROR,
         "GWebSocket error 13 => <The host name did not match any of the valid hosts for this certificate>", goLocal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        qunsetenv("KESTRUN_CA_FILE");
        const Peer peer = c.start();
        const auto named = [&](QString text) { return text.replace(QStringLiteral("HOST"), peer.host); };
        name_server(peer.host);
        window->msAttemptMax = c.msLimit;

        // While it runs, the dialog names the server, and waits.
        DialogConnection& dialog = connect_through_dialog(true);
        EXPECT_EQ(dialog.labelAttempt->text(), named("Connecting to HOST\u2026"));
        EXPECT_FALSE(dialog.labelAttempt->isHidden());
        EXPECT_FALSE(dialog.buttonOk->isEnabled());
        EXPECT_FALSE(dialog.panFields->isEnabled());
        window->try_connect();
        EXPECT_EQ(log.count(LEVEL_DEBUG, "Window::try_connect, an attempt to '" + peer.host.toStdString() +
                                             "' runs already"),
                  1);
        if (!c.stepShown.isEmpty()) {
            EXPECT_TRUE(wait_until([&] { return dialog.labelAttempt->text() == named(c.stepShown); }));
        }

        vx::qt::GMessageBox* box = one_box_over(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), c.title);
        EXPECT_EQ(box->text(), named(c.text));
        const std::string line = named(QString::fromStdString(c.line)).toStdString();
        const auto lines = at(c.level);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }))
            << line;
        EXPECT_EQ(log.count(LEVEL_DEBUG, "Window::try_connect '" + peer.host.toStdString() + "'"), 1);
        if (peer.listener) {
            EXPECT_LE(peer.listener->taken(), 1);
        }
        expect_ready_again(dialog);
        box->accept();

        expect_welcomed_then_leave(c.mend ? c.mend() : false);
        EXPECT_FALSE(window->diaConn);
    }
}

// The limit as the game has it, from the start with "login": the box comes
// over the window, and "connect" then works as ever.
TEST_F(AttemptTest, AnAttemptFromTheStartIsGivenUpAfterTenSecondsWithABoxOverTheWindow) {
    const TestCertificate& trusted = TestCertificate::trusted();
    SilentListener listener(SilentListener::Stage::Tcp, trusted.certificate, trusted.key);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    QElapsedTimer clock;
    clock.start();
    window->post_after_ini("g1:alice", "pw-alice", host, true);
    vx::qt::GMessageBox* box = one_box_over(*window);
    ASSERT_NE(box, nullptr);
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_EQ(box->windowTitle(), "No answer");
    EXPECT_EQ(box->text(), "No answer from " + host +
                               " within 10 s while securing the connection.\nCheck that it is the chat server's "
                               "address and port, and that the server runs; then try again.");
    EXPECT_EQ(window->attemptStep, AttemptStep::None);
    EXPECT_FALSE(window->diaConn);
    box->accept();

    expect_welcomed_then_leave(false);
}

TEST_F(AttemptTest, AWelcomedConnectionTheServerClosesIsSaidOnTheFieldUntilTheNextConnectionOrRally) {
    const QString closed = QStringLiteral("the server closed the connection\u2026");
    const std::string closedLine = "Window::on_disconnected, the server closed the connection";
    const quint16 port = server->port();
    window->post_after_ini("g1:alice", "pw-alice", "localhost", true);
    ASSERT_TRUE(wait_until([&] { return window->flagLoggedIn; }, 10000));

    server->close();
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }));
    settle();
    EXPECT_EQ(field().textMessage, closed);
    EXPECT_EQ(log.count(LEVEL_INFO, closedLine), 1);
    EXPECT_TRUE(boxes_over(*window).isEmpty());
    EXPECT_FALSE(window->diaConn);

    // The next connection takes the hint away.
    ASSERT_TRUE(server->listen(port));
    connect_through_dialog(false);
    ASSERT_TRUE(wait_until([&] { return window->flagLoggedIn; }, 10000));
    EXPECT_TRUE(field().textMessage.isEmpty());

    // A disconnect the player asked for says nothing.
    window->disconnect();
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }));
    settle();
    EXPECT_TRUE(field().textMessage.isEmpty());
    EXPECT_EQ(log.count(LEVEL_INFO, closedLine), 1);

    // A rally takes it away too.
    connect_through_dialog(false);
    ASSERT_TRUE(wait_until([&] { return window->flagLoggedIn; }, 10000));
    server->close();
    ASSERT_TRUE(wait_until([&] { return field().textMessage == closed; }));
    window->flagSeeOfflineHintAgain = false;
    window->on_start_stop();
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_TRUE(field().textMessage.isEmpty());
    EXPECT_TRUE(at(LEVEL_WARN).empty());
}

// A bye during a rally changes two state bits, and each change asks for the
// waiting page: it opens once, and nothing is wrong.
TEST_F(WindowTest, TheOpponentLeavingMidRallyOpensTheWaitingPageOnceWithoutAWarning) {
    window->post_after_ini("g1:alice", "pw-alice", "localhost", false);
    field().set_state_CONNECTED1(true);
    pair_with("g1:alice", "g1:bob");
    window->on_start_stop();
    ASSERT_TRUE(field().is_state_PLAY());
    log.clear();

    window->on_object(chat("bye", "g1:bob", "g1:alice"));
    settle();
    ASSERT_TRUE(window->diaConn);
    EXPECT_EQ(window->findChildren<DialogConnection*>().size(), 1);
    EXPECT_EQ(window->diaConn->panStacked->current_stacked_widget(), window->diaConn->panWaiting);
    EXPECT_EQ(log.count(LEVEL_DEBUG, "DialogConnection::open_waiting_page"), 1);
    EXPECT_TRUE(at(LEVEL_WARN).empty());
}

// Offline play and the way online never cross: OK during an offline rally
// ends the rally on this field, then connects.
TEST_F(AttemptTest, OKDuringAnOfflineRallyEndsTheRallyAndConnects) {
    window->post_after_ini("g1:alice", "pw-alice", "localhost", false);
    window->flagSeeOfflineHintAgain = false;
    hot_key(*window, "Space")->trigger();
    ASSERT_TRUE(field().is_state_PLAY());

    DialogConnection& dialog = connect_through_dialog(false);
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_FALSE(field().draws_ball());
    EXPECT_EQ(window->buttonStart->text(), "start");
    EXPECT_EQ(dialog.labelAttempt->text(), QStringLiteral("Connecting to localhost:%1\u2026").arg(server->port()));
    EXPECT_EQ(log.count(LEVEL_INFO, "Window::stop_offline_rally, the rally stops: the game connects"), 1);
    ASSERT_TRUE(wait_until([&] { return window->flagLoggedIn; }, 10000));
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_TRUE(at(LEVEL_WARN).empty());
}

namespace {

/// Presses `key` where the keyboard's focus rests in `dialog`, as a player does.
void press(QDialog& dialog, Qt::Key key) {
    QWidget* focus = dialog.focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &dialog, key);
}

}  // namespace

// Space and Return, the keys the game teaches, never give an attempt up,
// nor does the focus ever rest on "Cancel"; Escape gives it up. After a
// failure's box, Return tries again.
TEST_F(AttemptTest, KeysDuringAnAttemptGiveNothingUpButEscapeAndReturnTriesAgainAfterTheBox) {
    const TestCertificate& trusted = TestCertificate::trusted();
    SilentListener listener(SilentListener::Stage::Tcp, trusted.certificate, trusted.key);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    name_server(host);
    window->msAttemptMax = 2000;
    window->on_dialog_connect();
    // Held as a pointer: a key that gives up the attempt closes the dialog,
    // which deletes itself.
    const QPointer<DialogConnection> dialog = window->diaConn.data();
    ASSERT_TRUE(dialog);
    dialog->radioRemote->setChecked(true);
    // A click gives OK the focus, which it hands on as the attempt disables it.
    QTest::mouseClick(dialog->buttonOk, Qt::LeftButton);
    ASSERT_NE(window->attemptStep, AttemptStep::None);
    ASSERT_NE(dialog->focusWidget(), dialog->buttonCancel);

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        press(*dialog, key);
        ASSERT_TRUE(dialog) << key;
        ASSERT_NE(window->attemptStep, AttemptStep::None) << key;
        ASSERT_TRUE(dialog->isVisible()) << key;
    }
    vx::qt::GMessageBox* box = one_box_over(*dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "No answer");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return !box->isVisible(); }));

    // The form is ready for the next OK: the focus in the first field.
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->focusWidget(), dialog->editUser);
    press(*dialog, Qt::Key_Return);
    EXPECT_NE(window->attemptStep, AttemptStep::None);
    EXPECT_EQ(log.count(LEVEL_DEBUG, "Window::try_connect '" + host.toStdString() + "'"), 2);

    press(*dialog, Qt::Key_Escape);
    EXPECT_EQ(window->attemptStep, AttemptStep::None);
    ASSERT_TRUE(wait_until([&] { return !window->diaConn; }));
    settle();
    EXPECT_TRUE(boxes_over(*window).isEmpty());
}

// The field shows the attempt's step once Space asked for it, follows it,
// and loses it with the attempt; Space then plays offline again.
TEST_F(AttemptTest, SpaceDuringAnAttemptShowsItsStepOnTheFieldUntilItFailsThenServesOffline) {
    const TestCertificate& trusted = TestCertificate::trusted();
    SilentListener listener(SilentListener::Stage::Tls, trusted.certificate, trusted.key);
    window->post_after_ini("g1:alice", "pw-alice", QStringLiteral("127.0.0.1:%1").arg(listener.port()), false);
    window->flagSeeOfflineHintAgain = false;
    window->msAttemptMax = 2000;
    vx::qt::GAction* space = hot_key(*window, "Space");
    ASSERT_NE(space, nullptr);

    window->try_connect_via_cmd();
    ASSERT_EQ(window->attemptStep, AttemptStep::Connecting);
    space->trigger();
    EXPECT_EQ(field().textMessage, QStringLiteral("Connecting to the server\u2026"));
    // The TLS handshake done, the game logs in, and the field says so.
    ASSERT_TRUE(wait_until([&] { return window->attemptStep == AttemptStep::LoggingIn; }));
    EXPECT_EQ(field().textMessage, QStringLiteral("Logging in to the server\u2026"));

    vx::qt::GMessageBox* box = one_box_over(*window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "No answer");
    EXPECT_EQ(window->attemptStep, AttemptStep::None);
    EXPECT_TRUE(field().textMessage.isEmpty());
    box->accept();

    space->trigger();
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_TRUE(field().textMessage.isEmpty());
}

namespace {

/// The dialog's waiting page is up, whatever opened it.
bool on_waiting_page(const Window& w) {
    return w.diaConn && w.diaConn->panStacked->current_stacked_widget() == w.diaConn->panWaiting;
}

/// A member of the test server's group g1, welcomed from the command line.
bool welcomed(Window& w, const QString& name) {
    w.post_after_ini("g1:" + name, "pw-" + name, "localhost", true);
    return wait_until([&] { return w.flagLoggedIn; }, 10000);
}

}  // namespace

// No key meant for the game does anything on a waiting page, whether the
// player waits alone, the page opened by itself over the game as the
// opponent left, or the member waits behind a match: nothing is copied, and
// the connection stays. Tab reaches the copy buttons, never "Stop waiting",
// and Space on one copies.
TEST_F(AttemptTest, KeysOnTheWaitingPagesCopyNothingButSpaceOnACopyButtonTabReached) {
    std::unique_ptr<Window> bob;
    std::unique_ptr<Window> carol;
    // Alice and bob play each other.
    const auto paired = [&] {
        bob = make_window();
        return welcomed(*window, "alice") && welcomed(*bob, "bob") &&
               wait_until([&] { return field().is_state_2_players() && !window->diaConn; });
    };
    struct Case {
        const char* name;
        /// Brings the page up and returns its window.
        std::function<Window*()> open;
        QString user;
    };
    const Case cases[] = {
        {"alone after --login",
         [&] { return welcomed(*window, "alice") ? window.get() : nullptr; }, "alice"},
        {"opened by itself as the opponent leaves",
         [&] {
             if (!paired()) {
                 return static_cast<Window*>(nullptr);
             }
             bob->disconnect();
             return window.get();
         },
         "alice"},
        {"behind a match",
         [&] {
             carol = make_window();
             return paired() && welcomed(*carol, "carol") ? carol.get() : nullptr;
         },
         "carol"},
    };
    QClipboard& clipboard = *QGuiApplication::clipboard();
    const QString untouched = QStringLiteral("what the player copied before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window* w = c.open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(wait_until([&] { return on_waiting_page(*w); }));
        settle();
        const QPointer<DialogConnection> dialog = w->diaConn.data();
        clipboard.setText(untouched);
        log.clear();

        EXPECT_EQ(dialog->focusWidget(), dialog->labelWaiting);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            press(*dialog, key);
            settle(50);
            ASSERT_TRUE(dialog) << key;
            EXPECT_TRUE(on_waiting_page(*w)) << key;
            EXPECT_TRUE(w->playField->is_state_CONNECTED1()) << key;
        }
        EXPECT_EQ(clipboard.text().toStdString(), untouched.toStdString());
        EXPECT_EQ(log.count(LEVEL_DEBUG, "password copied") + log.count(LEVEL_DEBUG, "all connections copied"), 0);

        // Tab goes round the page: its text and the copy buttons, which
        // Return does not press either.
        QList<QWidget*> reached;
        for (int tab = 0; tab < 6; ++tab) {
            press(*dialog, Qt::Key_Tab);
            reached << dialog->focusWidget();
            press(*dialog, Qt::Key_Return);
        }
        EXPECT_TRUE(reached.contains(dialog->buttonCopyPassword));
        EXPECT_TRUE(reached.contains(dialog->buttonCopyAll));
        EXPECT_TRUE(reached.contains(dialog->labelWaiting));
        EXPECT_FALSE(reached.contains(dialog->buttonStopWaiting));
        EXPECT_EQ(clipboard.text().toStdString(), untouched.toStdString());

        for (int tab = 0; tab < 6 && dialog->focusWidget() != dialog->buttonCopyAll; ++tab) {
            press(*dialog, Qt::Key_Tab);
        }
        press(*dialog, Qt::Key_Space);
        EXPECT_EQ(clipboard.text(), "localhost," + c.user + ",g1,pw-" + c.user + "\nChange username!") << clipboard.text().toStdString();
        EXPECT_EQ(log.count(LEVEL_DEBUG, "all connections copied"), 1);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(w->playField->is_state_CONNECTED1());

        // Escape is the way out.
        press(*dialog, Qt::Key_Escape);
        ASSERT_TRUE(wait_until([&] { return !w->playField->is_state_CONNECTED1() && !w->diaConn; }));
        for (Window* other : {window.get(), bob.get(), carol.get()}) {
            if (other != nullptr && other->playField->is_state_CONNECTED1()) {
                other->disconnect();
                ASSERT_TRUE(wait_until([&] { return !other->playField->is_state_CONNECTED1(); }));
            }
        }
        settle();
        for (Window* other : {window.get(), bob.get(), carol.get()}) {
            if (other != nullptr && other->diaConn) {
                other->diaConn->close_programmatic();
            }
        }
        bob.reset();
        carol.reset();
        ASSERT_TRUE(wait_until([&] { return server->members("g1").isEmpty(); }));
    }
}

// Every member who waits behind a match reads where it stands, on the
// waiting page and on the invitation alike, and the texts follow each join
// and each leave: the first to wait plays when a player leaves.
TEST_F(AttemptTest, EveryMemberBehindAMatchReadsWhoPlaysAndWhoWaitsBeforeIt) {
    const auto page = [](Window& w) {
        return wait_until([&] { return on_waiting_page(w); }) ? w.diaConn->labelWaiting->text() : QString();
    };
    const auto page_of = [](const QString& user, const QString& place) {
        return QStringLiteral("Hello %1!\n\nYou are online.\n\n%2\n\nThis dialog will be closed automatically\n"
                              "when your match begins\n\nWaiting...")
            .arg(user, place);
    };
    const QString next = QStringLiteral("You play when one of them leaves.");
    const QString inTurn = QStringLiteral("\nEach time a player leaves, the first who waits plays.");
    const QString aliceBob = QStringLiteral("'alice' and 'bob' are playing each other in your group.\n");

    ASSERT_TRUE(welcomed(*window, "alice"));
    std::unique_ptr<Window> bob = make_window();
    ASSERT_TRUE(welcomed(*bob, "bob"));
    ASSERT_TRUE(wait_until([&] { return field().is_state_2_players() && bob->playField->is_state_2_players(); }));

    std::unique_ptr<Window> carol = make_window();
    ASSERT_TRUE(welcomed(*carol, "carol"));
    EXPECT_EQ(page(*carol), page_of("carol", aliceBob + next));
    std::unique_ptr<Window> dave = make_window();
    ASSERT_TRUE(welcomed(*dave, "dave"));
    EXPECT_EQ(page(*dave), page_of("dave", aliceBob + "'carol' waits before you." + inTurn));
    std::unique_ptr<Window> erin = make_window();
    ASSERT_TRUE(welcomed(*erin, "erin"));
    EXPECT_EQ(page(*erin), page_of("erin", aliceBob + "'carol' and 'dave' wait before you." + inTurn));
    EXPECT_FALSE(erin->playField->is_state_CONNECTED2());

    // The invitation the start key shows says the same, quoted alike.
    dave->on_start_stop();
    EXPECT_EQ(dave->panStacked->current_stacked_widget(), dave->panInvitation);
    EXPECT_TRUE(dave->labelInvitation->text().contains(aliceBob + "'carol' waits before you." + inTurn));
    EXPECT_FALSE(dave->labelInvitation->text().contains("friend"));

    // Erin puts her focus on a copy button; the refreshes leave it there.
    DialogConnection& erinsDialog = *erin->diaConn;
    erinsDialog.buttonCopyPassword->setFocus(Qt::TabFocusReason);
    log.clear();

    // Carol, who waits, leaves: dave is next, erin behind him.
    carol->disconnect();
    ASSERT_TRUE(wait_until([&] { return page(*dave) == page_of("dave", aliceBob + next); }));
    ASSERT_TRUE(wait_until([&] { return page(*erin) == page_of("erin", aliceBob + "'dave' waits before you." + inTurn); }));
    EXPECT_TRUE(dave->labelInvitation->text().contains(aliceBob + next));
    EXPECT_EQ(erinsDialog.focusWidget(), erinsDialog.buttonCopyPassword);
    EXPECT_EQ(log.count(LEVEL_DEBUG, "DialogConnection::open_waiting_page"), 0);
    EXPECT_GE(log.count(LEVEL_DEBUG, "DialogConnection::refresh_waiting_page"), 2);

    // Alice leaves: bob and dave play, and erin is next.
    window->disconnect();
    ASSERT_TRUE(wait_until([&] { return dave->playField->is_state_2_players() && !dave->diaConn; }));
    EXPECT_EQ(dave->opponent.name, "g1:bob");
    EXPECT_EQ(dave->panStacked->current_stacked_widget(), dave->panPlay);
    ASSERT_TRUE(wait_until([&] {
        return page(*erin) == page_of("erin", "'bob' and 'dave' are playing each other in your group.\n" + next);
    }));
    EXPECT_FALSE(erin->playField->is_state_CONNECTED2());
    EXPECT_EQ(erinsDialog.focusWidget(), erinsDialog.buttonCopyPassword);
}

// Without a port the game goes to the standard port of wss, and its box
// says so.
TEST_F(AttemptTest, ABoxNamesTheServerWithThePortItTriedTheStandardOneIncluded) {
    struct Case {
        const char* host;
        bool fromDialog;
        const char* title;
        const char* firstLine;
    };
    const Case cases[] = {
        {"127.0.0.3", false, "Connection refused",
         "127.0.0.3:443 refused the connection: no server runs there, or a firewall refuses it."},
        {"kestrun-test.invalid", true, "Server not found",
         "The name of the server kestrun-test.invalid:443 is not known on this machine."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        log.clear();
        // A name service that is slow to say no still gives its box.
        window->msAttemptMax = 11000;
        window->post_after_ini("g1:alice", "pw-alice", c.host, !c.fromDialog);
        QWidget* over = window.get();
        if (c.fromDialog) {
            over = &connect_through_dialog(true);
            EXPECT_EQ(window->diaConn->labelAttempt->text(), QStringLiteral("Connecting to %1:443\u2026").arg(c.host));
            EXPECT_EQ(window->diaConn->radioRemote->text(), c.host);
        }
        vx::qt::GMessageBox* box = one_box_over(*over);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), c.title);
        EXPECT_EQ(box->text().section(u'\n', 0, 0), c.firstLine);
        box->accept();
        if (window->diaConn) {
            window->diaConn->close();
            ASSERT_TRUE(wait_until([&] { return !window->diaConn; }));
        }
    }
}

// The player's own name keeps to the rule a server takes names by before it
// is sent: one that breaks it is said in a box, and nothing is connected.
TEST_F(AttemptTest, AnOwnNameTheRuleRefusesIsSaidInABoxAndNothingConnects) {
    struct Case {
        QString user;
        QString refusal;
    };
    const Case cases[] = {
        {"bob", "is not group:name"},
        {"g1:", "is not group:name"},
        {"g1:" + QString(200, u'a'), "has a group or a name of more than 64 characters"},
        {"g1:al ice", "holds U+0020 SPACE, which no name may hold"},
        {QStringLiteral("g1:p\u0430ypal"), "mixes the scripts Latin and Cyrillic in its name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        log.clear();
        window->post_after_ini(c.user, "pw-alice", "localhost", true);
        vx::qt::GMessageBox* box = one_box_over(*window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Name refused");
        EXPECT_TRUE(box->text().startsWith("The name '" + shown_name(c.user) + "' " + c.refusal))
            << box->text().toStdString();
        EXPECT_TRUE(box->text().endsWith(
            "Start the game with --user group:name, or press \"connect\" and enter the name there."));
        const auto errors = at(LEVEL_ERROR);
        const std::string line = ("Window::try_connect_via_cmd, nothing connected: the name '" + shown_name(c.user) +
                                  "' " + c.refusal)
                                     .toStdString();
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }))
            << line;
        EXPECT_EQ(window->attemptStep, AttemptStep::None);
        EXPECT_EQ(server->connection_count(), 0);
        EXPECT_EQ(window->indicator->text(), "0");
        box->accept();
    }

    // The dialog's form, with a field left empty: the box comes over it.
    window->post_after_ini("g1:alice", "pw-alice", "localhost", false);
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    DialogConnection& dialog = *window->diaConn;
    dialog.editGroup->clear();
    dialog.buttonOk->click();
    vx::qt::GMessageBox* box = one_box_over(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Name refused");
    EXPECT_TRUE(box->text().startsWith("The name ':alice' is not group:name"));
    EXPECT_TRUE(box->text().endsWith("Correct the user or the group, then press OK."));
    EXPECT_EQ(window->attemptStep, AttemptStep::None);
    EXPECT_EQ(server->connection_count(), 0);
    box->accept();
}
