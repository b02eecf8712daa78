// Connecting the game window to the chat-and-play server: the connection
// dialog, the connection from the command line, the login once the socket is
// up and the clean-up when it goes down.
//
// An attempt runs from OK (or the start with "login") to the server's
// welcome, under one time limit, through its steps: the name lookup and the
// connection, the TLS handshake, the WebSocket upgrade and the login. Its
// failure is said once, in a box naming the server and what to do; Qt may
// report one failure several times (an error, then the disconnection, or the
// other way round), so the box waits until the reports of one pass of the
// event loop are in.

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/GameConfig.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/NameBounds.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Window.h"
#include "vx/log/pp.h"
#include "vx/net/GErrorMsg.h"
#include "vx/net/GLogin.h"
#include "vx/net/NameRule.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GButtonGroup.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/dialogs/GMessageBox.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/guitools/ShownLine.h"
#include "vx/str/xprint.h"

#include <QSslSocket>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace kestrun::v5 {

using vx::str::qprintF;

namespace {

/// The refusal shows at most this much of the server's text.
constexpr int loginRefusalShownMax = 300;

// Every attempt reads the CA file again: a server that made a new
// certificate since the game started is reached without restarting it.
void open_socket(vx::net::GWebSocket& socket, const QString& url) {
    socket.setSslConfiguration(config::tls_configuration());
    socket.open(QUrl(url));
}

}  // namespace

QString Window::get_pure_user(const QString& user) {
    return group_user_part(user, 1, "Window::get_pure_user, group:user ???");
}

QString Window::get_group(const QString& user) {
    return group_user_part(user, 0, "Window::get_group, group:user ???");
}

bool Window::is_connected() const {
    return webSocket.isValid();
}

bool Window::is_local_host() const {
    return host == QLatin1String("localhost");
}

void Window::open_dialog() {
    diaConn = new DialogConnection(this);
    diaConn->setPalette(palette());
    diaConn->setFont(font());
    diaConn->setAutoFillBackground(true);
    diaConn->ini();
    diaConn->editUser->setText(get_pure_user(user));
    diaConn->editGroup->setText(get_group(user));
    diaConn->editPassword->setText(password);
    diaConn->buttonGroup->set_checked(host);
    diaConn->setModal(true);
    show_attempt();
    diaConn->show();
    // Forgotten inside the dialog's destruction, before anything else runs.
    diaConn->listener_destroyed = [this] { diaConn = nullptr; };
}

void Window::on_dialog_connect() {
    vx::pp("Window::on_dialog_connect");
    if (playField->is_state_CONNECTED1()) {
        auto* box = vx::qt::GMessageBox::ask_yes_no(this, QStringLiteral("Disconnect"),
                                                    QStringLiteral("Do you want to disconnect from Server/Player"),
                                                    QMessageBox::Question);
        box->listener_accepted = [this] { disconnect(); };
        return;
    }
    if (diaConn) {
        vx::pp_warn("Window::on_dialog_connect, diaConn ?");
        return;
    }
    vx::pp("host '$'", host);
    open_dialog();
}

void Window::on_dialog_already_connected() {
    vx::pp("Window::on_dialog_already_connected");
    // The waiting page says the player is online: only once the server
    // welcomed the login, which it may still refuse.
    if (!flagLoggedIn) {
        vx::pp("Window::on_dialog_already_connected, waiting dialog not opened: the login is not welcomed");
        return;
    }
    // Queued: a join or a disconnect may have come in since.
    if (!playField->is_state_CONNECTED1() || playField->is_state_CONNECTED2()) {
        vx::pp("Window::on_dialog_already_connected, waiting dialog not opened: the window is no longer "
               "connected alone");
        return;
    }
    // Each state change that leaves the window alone queues this call: the
    // first opens the page, the others find it open.
    if (!diaConn) {
        open_dialog();
    } else if (diaConn->panStacked->current_stacked_widget() == diaConn->panWaiting) {
        return;
    }
    diaConn->open_waiting_page(roster.ahead_of(user));
}

QString Window::server_shown(bool local) const {
    if (!local) {
        return remote.shown_with_port();
    }
    const QUrl url(urlLocal);
    return qprintF("$:$", url.host(), url.port());
}

void Window::try_connect() {
    if (!diaConn) {
        vx::pp_error("Window::try_connect, diaConn == nullptr, ?");
        return;
    }
    if (typeUrl == TYPE_URL::NO_TYPE) {
        vx::pp_error("Window::try_connect, typeUrl == TYPE_URL::NO_TYPE");
        return;
    }
    const bool local = diaConn->get_url_type() == TYPE_URL::LOCAL;
    if (open_attempt("Window::try_connect", local, diaConn->get_full_group_user(), true)) {
        vx::pp("after try open");
    }
}

void Window::try_connect_via_cmd() {
    open_attempt("Window::try_connect_via_cmd", is_local_host(), user, false);
}

bool Window::open_attempt(const char* caller, bool local, const QString& name, bool inDialog) {
    if (attemptStep != AttemptStep::None) {
        vx::pp("$, an attempt to '$' runs already", caller, attemptServer);
        return false;
    }
    if (!local && !remote.is_valid()) {
        vx::pp_error("$, nothing connected: $", caller, remote.error);
        show_login_box(texts::no_server(remote.error));
        return false;
    }
    if (!may_log_in_as(name, caller, inDialog)) {
        return false;
    }
    host = local ? QStringLiteral("localhost") : remote.shown;
    vx::pp("$ '$'", caller, host);
    const QString url = local ? urlLocal : remote.url();
    begin_attempt(server_shown(local), QUrl(url).host());
    open_socket(webSocket, url);
    follow_attempt_steps();
    return true;
}

bool Window::may_log_in_as(const QString& name, const char* caller, bool inDialog) {
    const QString refusal = vx::net::name_rule::refusal(name);
    if (refusal.isEmpty()) {
        return true;
    }
    vx::pp_error("$, nothing connected: the name '$' $", caller, shown_name(name), refusal);
    show_login_box(texts::name_refused(name, refusal, inDialog));
    return false;
}

void Window::disconnect() {
    vx::pp("Window::disconnect");
    flagCloseAsked = true;
    end_attempt();
    // Before the upgrade there is no close handshake to wait for.
    if (!webSocket.is_connected() && webSocket.state() != QAbstractSocket::UnconnectedState) {
        webSocket.abort();
        return;
    }
    webSocket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void Window::on_connected() {
    vx::pp("Window::on_connected **");
    // A connection that no attempt of this window opened (a driver of its
    // own, which may also connect again before a lost attempt is said) gets
    // the limit for its login all the same.
    if (attemptStep == AttemptStep::None || attemptLost) {
        begin_attempt(server_shown(is_local_host()), QString());
    }
    set_attempt_step(AttemptStep::LoggingIn);
    flagLoggedIn = false;
    serverWatch.start();
    timerServerWatch.start();
    clear_lost_connection_hint();
    playField->set_state_CONNECTED1(true);
    buttonSend->setEnabled(true);
    if (diaConn) {
        user = diaConn->get_full_group_user();
        password = diaConn->get_password();
    }
    vx::qt::GApp::sync_app_settings(true);
    vx::net::GLogin login;
    login.from = user;
    login.to = QStringLiteral("+");
    login.pw = password;
    login.send(webSocket);
    setWindowTitle(user);
}

void Window::on_disconnected() {
    vx::pp("Window::disconnected");
    // An attempt's end is said once Qt's reports of it are all in.
    if (attemptStep != AttemptStep::None) {
        attemptLost = true;
        queue_attempt_failed();
    }
    const bool closeAsked = std::exchange(flagCloseAsked, false);
    serverWatch.stop();
    timerServerWatch.stop();
    if (!closedWith.isEmpty()) {
        vx::pp_warn("Window::on_disconnected, the connection closed with $", closedWith);
        closedWith.clear();
    }
    // A connection whose login the server never welcomed (the connection
    // refused, the certificate untrusted, the login refused) leaves the
    // dialog open on its form, so the player can correct and retry.
    const bool hadLoggedIn = std::exchange(flagLoggedIn, false);
    setWindowTitle(title);
    buttonStart->setText(QStringLiteral("start"));
    me.reset();
    opponent.reset();
    playField->set_state_CONNECTED1(false);
    playField->set_state_CONNECTED2(false);
    playField->set_state_RUN(false);
    panStacked->show_stacked_widget(panPlay);
    if (diaConn && hadLoggedIn) {
        diaConn->close_programmatic();
    }
    // The player did not ask for this end: the field says why the match is gone.
    if (hadLoggedIn && !closeAsked) {
        vx::pp_info("Window::on_disconnected, the server closed the connection");
        show_field_hint(texts::server_closed());
    }
    update_player_info();
}

void Window::on_server_watch() {
    switch (serverWatch.check()) {
    case ServerWatch::Decision::Nothing:
        return;
    case ServerWatch::Decision::Ping:
        webSocket.send_ping();
        return;
    case ServerWatch::Decision::GiveUp:
        break;
    }
    vx::pp_warn("Window::on_server_watch, the server stopped answering: nothing for $ s",
                QString::number(ServerWatch::silentMaxMs / 1000.0));
    timerServerWatch.stop();
    show_field_hint(texts::server_silent());
    disconnect();
    // A close waits for what the dead link still has to take; nothing of it
    // will reach the server.
    if (webSocket.state() != QAbstractSocket::UnconnectedState) {
        webSocket.abort();
    }
}

void Window::on_error_message(const vx::net::GErrorMsg& error) {
    // Until the welcome the server is the only one this connection hears
    // from, so its error while the login waits refuses that login, however
    // it writes the name. Once welcomed, an error refuses nothing: it is only
    // logged.
    const bool loginWaits = !flagLoggedIn && attemptStep == AttemptStep::LoggingIn && webSocket.is_connected();
    if (!loginWaits || error.from != QLatin1String("+")) {
        vx::pp_error("Window::on_object, xmsg, type:<<<$>>> ?", error.type);
        return;
    }
    end_attempt();
    const QString reason = vx::qt::shown_line(error.text, loginRefusalShownMax);
    const QString name = shown_name(user);
    vx::pp_warn("Window::on_error_message, login of '$' refused: $", name, reason);
    show_login_box(texts::login_refused(attemptServer, user, reason));
    disconnect();
}

QAbstractSocket* Window::transport() const {
    const QList<QAbstractSocket*> sockets = webSocket.findChildren<QAbstractSocket*>(Qt::FindDirectChildrenOnly);
    return sockets.isEmpty() ? nullptr : sockets.last();
}

void Window::begin_attempt(const QString& server, const QString& host) {
    ++attemptSerial;
    stop_offline_rally();
    attemptStep = AttemptStep::Connecting;
    attemptServer = server;
    attemptHost = host;
    attemptSslErrors.clear();
    attemptFailure.reset();
    attemptLost = false;
    flagCloseAsked = false;
    timerAttempt.start(msAttemptMax);
    show_attempt();
}

void Window::follow_attempt_steps() {
    // Qt's WebSocket tells only of the upgrade; its TCP socket, the newest
    // of its children, tells of the connection and the handshake.
    QAbstractSocket* socket = transport();
    if (socket == nullptr) {
        return;
    }
    const quint64 serial = attemptSerial;
    connect(socket, &QAbstractSocket::connected, this, [this, serial] {
        if (serial == attemptSerial) {
            set_attempt_step(AttemptStep::Securing);
        }
    });
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        connect(tls, &QSslSocket::encrypted, this, [this, serial] {
            if (serial == attemptSerial) {
                set_attempt_step(AttemptStep::LoggingIn);
            }
        });
    }
}

void Window::set_attempt_step(AttemptStep step) {
    if (attemptStep == AttemptStep::None || step <= attemptStep) {
        return;
    }
    attemptStep = step;
    show_attempt();
}

void Window::on_attempt_error(QAbstractSocket::SocketError error, const QString& reason) {
    if (attemptStep == AttemptStep::None || attemptFailure) {
        return;
    }
    using Socket = QAbstractSocket;
    switch (error) {
    case Socket::HostNotFoundError:
        attemptFailure = texts::server_unknown(attemptServer);
        break;
    case Socket::ConnectionRefusedError:
        // Later, Qt says so of an upgrade the server refused.
        attemptFailure = attemptStep == AttemptStep::Connecting ? texts::connection_refused(attemptServer)
                                                                : texts::connection_failed(attemptServer, reason);
        break;
    case Socket::RemoteHostClosedError:
        attemptFailure = texts::connection_closed(attemptServer);
        break;
    case Socket::SslHandshakeFailedError: {
        const auto otherName = [](const QSslError& e) { return e.error() == QSslError::HostNameMismatch; };
        const auto untrusted = std::find_if_not(attemptSslErrors.cbegin(), attemptSslErrors.cend(), otherName);
        if (untrusted != attemptSslErrors.cend()) {
            attemptFailure = texts::certificate_untrusted(attemptServer, untrusted->errorString());
        } else if (!attemptSslErrors.isEmpty()) {
            attemptFailure = texts::certificate_other_name(attemptServer, attemptHost);
        } else {
            attemptFailure = texts::connection_failed(attemptServer, reason);
        }
        break;
    }
    default:
        attemptFailure = texts::connection_failed(attemptServer, reason);
        break;
    }
    queue_attempt_failed();
}

void Window::queue_attempt_failed() {
    vx::qt::invoke_later(
        [guard = QPointer<Window>(this), serial = attemptSerial]() {
            if (guard && guard->attemptSerial == serial) {
                guard->on_attempt_failed();
            }
        },
        0);
}

void Window::on_attempt_failed() {
    if (attemptStep == AttemptStep::None) {
        return;
    }
    // A connection that ends without an error of its own has no line yet.
    if (!attemptFailure) {
        vx::pp_warn("Window::on_attempt_failed, '$' closed the connection while $", attemptServer,
                    texts::attempt_step(attemptStep));
    }
    const texts::Box box = attemptFailure.value_or(texts::connection_closed(attemptServer));
    end_attempt();
    // Qt leaves the socket of a refused upgrade open.
    if (webSocket.state() != QAbstractSocket::UnconnectedState) {
        webSocket.abort();
    }
    show_login_box(box);
}

void Window::on_login_unanswered() {
    if (attemptStep == AttemptStep::None) {
        return;
    }
    const AttemptStep step = attemptStep;
    const QString server = attemptServer;
    const QString seconds = QString::number(msAttemptMax / 1000.0);
    if (webSocket.is_connected()) {
        vx::pp_warn("Window::on_login_unanswered, the server did not answer the login of '$' within $ s",
                    shown_name(user), seconds);
    } else {
        vx::pp_warn("Window::on_login_unanswered, no answer from '$' within $ s while $", server, seconds,
                    texts::attempt_step(step));
    }
    disconnect();
    show_login_box(texts::no_answer(server, step, seconds));
}

void Window::end_attempt() {
    attemptStep = AttemptStep::None;
    timerAttempt.stop();
    attemptSslErrors.clear();
    attemptFailure.reset();
    attemptLost = false;
    show_attempt();
}

void Window::show_attempt() {
    if (diaConn) {
        diaConn->show_attempt(texts::attempt_running(attemptStep, attemptServer));
    }
    if (attemptOnField) {
        // Empty once the attempt ended: the hint goes with it.
        playField->textMessage = texts::attempt_hint(attemptStep);
        playField->update();
        attemptOnField = attemptStep != AttemptStep::None;
    }
}

void Window::show_attempt_on_field() {
    attemptOnField = attemptStep != AttemptStep::None;
    show_attempt();
}

void Window::show_login_box(const texts::Box& box) {
    // Over the dialog when the player logged in from it: it stays open on
    // its form to try again.
    QWidget* parent = diaConn ? static_cast<QWidget*>(diaConn.data()) : this;
    vx::qt::GMessageBox::show_error(parent, box.title, box.text)->setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace kestrun::v5
