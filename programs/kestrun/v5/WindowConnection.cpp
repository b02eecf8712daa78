// Connecting the game window to the chat-and-play server: the connection
// dialog, the connection from the command line, the login once the socket is
// up and the clean-up when it goes down.

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/GameConfig.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/NameBounds.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Window.h"
#include "vx/log/pp.h"
#include "vx/net/GErrorMsg.h"
#include "vx/net/GLogin.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GButtonGroup.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/dialogs/GMessageBox.h"
#include "vx/qt/guitools/ShownLine.h"
#include "vx/str/xprint.h"

#include <QUrl>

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
        vx::pp_warn("Window::on_dialog_already_connected, waiting dialog not opened: the window is no longer "
                    "connected alone");
        return;
    }
    if (diaConn) {
        vx::pp_warn("Window::on_dialog_connect, diaConn ?");
        return;
    }
    open_dialog();
    diaConn->open_waiting_page();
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
    if (playField->is_state_PLAY()) {
        vx::pp("Window::try_connect - play mode - connection not possible");
        return;
    }
    const bool local = diaConn->get_url_type() == TYPE_URL::LOCAL;
    if (!local && !remote.is_valid()) {
        vx::pp_error("Window::try_connect, nothing connected: $", remote.error);
        show_login_box(QStringLiteral("No server"), remote.error + QStringLiteral("\nNothing is connected."));
        return;
    }
    host = local ? QStringLiteral("localhost") : remote.shown;
    vx::pp("Window::try_connect '$'", host);
    open_socket(webSocket, local ? urlLocal : remote.url());
    vx::pp("after try open");
}

void Window::try_connect_via_cmd() {
    if (playField->is_state_PLAY()) {
        vx::pp("Window::try_connect - play mode - connection not possible");
        return;
    }
    if (!is_local_host() && !remote.is_valid()) {
        vx::pp_error("Window::try_connect_via_cmd, nothing connected: $", remote.error);
        return;
    }
    vx::pp("Window::try_connect_via_cmd '$'", host);
    open_socket(webSocket, is_local_host() ? urlLocal : remote.url());
}

void Window::disconnect() {
    vx::pp("Window::disconnect");
    webSocket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void Window::on_connected() {
    vx::pp("Window::on_connected **");
    flagLoggedIn = false;
    serverWatch.start();
    timerServerWatch.start();
    clear_field_hint(texts::server_silent());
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
    timerLoginAnswer.start(msLoginAnswer);
    setWindowTitle(user);
}

void Window::on_disconnected() {
    vx::pp("Window::disconnected");
    end_login_wait();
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
    playField->textMessage = texts::server_silent();
    playField->update();
    disconnect();
    // A close waits for what the dead link still has to take; nothing of it
    // will reach the server.
    if (webSocket.state() != QAbstractSocket::UnconnectedState) {
        webSocket.abort();
    }
}

void Window::on_error_message(const vx::net::GErrorMsg& error) {
    // Once welcomed, an error refuses no login: it is only logged.
    if (flagLoggedIn || error.from != QLatin1String("+") || error.to != user || !webSocket) {
        vx::pp_error("Window::on_object, xmsg, type:<<<$>>> ?", error.type);
        return;
    }
    end_login_wait();
    const QString reason = vx::qt::shown_line(error.text, loginRefusalShownMax);
    const QString name = shown_name(user);
    vx::pp_warn("Window::on_error_message, login of '$' refused: $", name, reason);
    show_login_box(QStringLiteral("Login refused"), qprintF("The server refused the login of '$':\n$", name, reason));
    disconnect();
}

void Window::on_login_unanswered() {
    if (flagLoggedIn) {
        return;
    }
    end_login_wait();
    const QString name = shown_name(user);
    const QString seconds = QString::number(msLoginAnswer / 1000.0);
    vx::pp_warn("Window::on_login_unanswered, the server did not answer the login of '$' within $ s", name, seconds);
    show_login_box(QStringLiteral("No answer"),
                   qprintF("The server did not answer the login of '$' within $ s.", name, seconds));
    disconnect();
}

void Window::end_login_wait() {
    timerLoginAnswer.stop();
    clear_field_hint(texts::logging_in());
}

void Window::show_login_box(const QString& title, const QString& text) {
    // Over the dialog when the player logged in from it: it stays open on
    // its form to try again.
    QWidget* parent = diaConn ? static_cast<QWidget*>(diaConn.data()) : this;
    auto* box = vx::qt::GMessageBox::show_error(parent, title, text);
    box->setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace kestrun::v5
