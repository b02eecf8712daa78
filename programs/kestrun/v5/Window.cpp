// The game window's construction, content and bindings, and its small
// window operations.

#include "kestrun/v5/Window.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/GameConfig.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/PlayField.h"
#include "vx/log/pp.h"
#include "vx/net/GPlay.h"
#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/components/GSplitter.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/guitools/ShownLine.h"
#include "vx/qt/inline/GGui_inline.h"
#include "vx/str/xprint.h"

#include <QAbstractSocket>
#include <QStandardItemModel>

#include <algorithm>

namespace kestrun::v5 {

using vx::qt::GButton;
using vx::qt::GLabel;
using vx::qt::GLineEdit;
using vx::qt::GPanel;
using vx::str::qprintF;

namespace {

/// The socket takes at most this much from the network per pass of the event
/// loop: a burst of frames is handled a slice at a time, and the window
/// paints and ticks between the slices.
constexpr qint64 socketReadSlice = 128 * 1024;

/// The largest message the socket takes: Qt closes the connection with the
/// code for too much data (1009) on a larger one.
constexpr qint64 socketMessageMax = 16 * 1024 * 1024;

/// The read buffer never needs more than one frame of the largest message
/// with its header (at most 14 bytes).
constexpr qint64 socketReadBufferMax = socketMessageMax + 14;

}  // namespace

Window::Window()
    : urlLocal(config::url_local()), remote(config::remote_server()), title(QStringLiteral("kestrun/v5")) {}

Window::~Window() {
    // Members die before Qt deletes the children: nothing may call back into
    // this window from here on. The socket reports nothing more, the dialog
    // loses its window, and the play field, which reads the socket's state,
    // goes before the socket.
    for (vx::BaseListener* listener :
         std::initializer_list<vx::BaseListener*>{&webSocket.listener_connected, &webSocket.listener_disconnected,
                                                  &webSocket.listener_text, &webSocket.listener_json,
                                                  &webSocket.listener_ssl_errors, &webSocket.listener_socket_error,
                                                  &webSocket.listener_pong}) {
        listener->enable_all_listener(false);
    }
    QObject::disconnect(&webSocket, nullptr, this, nullptr);
    if (diaConn) {
        diaConn->listener_destroyed.enable_all_listener(false);
        diaConn->window = nullptr;
        delete diaConn.data();
    }
    delete playField;
}

void Window::setup() {
    setup_node<vx::qt::WindowClazz<vx::qt::clazz::DurIdud2>>();
    ini_standards();
    setWindowTitle(title);
}

void Window::post_after_ini(const QString& user, const QString& password, const QString& host, bool login) {
    this->user = user;
    this->password = password;
    const QString localhost = QStringLiteral("localhost");
    const ServerAddress named =
        host.isEmpty() || host == localhost ? remote : ServerAddress::parse(host, QStringLiteral("--host"));
    // Host names know no case: "LOCALHOST" chooses the local server too.
    if (host == localhost || named.shown == localhost) {
        this->host = localhost;
    } else {
        remote = named;
        this->host = remote.shown;
    }
    if (!remote.is_valid()) {
        vx::pp_error("$", remote.error);
    }
    if (!login) {
        return;
    }
    vx::pp("Window::post_after_ini - flagStartDirect set, try to login ...");
    vx::qt::invoke_later(
        [guard = QPointer<Window>(this)]() {
            if (guard) {
                guard->try_connect_via_cmd();
                guard->updateGeometry();
            }
        },
        0);
}

void Window::let_large_frames_through() {
    // The socket hands on a frame only once it is whole in the read buffer,
    // so a frame larger than one slice would wait for good: the buffer grows
    // while it is full, up to one frame of the largest message, and shrinks
    // back to a slice once it is empty.
    QAbstractSocket* socket = transport();
    if (socket == nullptr) {
        webSocket.setReadBufferSize(0);
        return;
    }
    connect(socket, &QIODevice::readyRead, this, [this, socket] {
        const qint64 buffered = socket->bytesAvailable();
        const qint64 size = webSocket.readBufferSize();
        if (buffered >= size) {
            webSocket.setReadBufferSize(std::min(2 * size, socketReadBufferMax));
        } else if (buffered == 0 && size != socketReadSlice) {
            webSocket.setReadBufferSize(socketReadSlice);
        }
    });
}

void Window::queue_call(void (Window::*operation)()) {
    vx::qt::invoke_later(
        [guard = QPointer<Window>(this), operation]() {
            if (guard) {
                (guard.data()->*operation)();
            }
        },
        0);
}

void Window::check_playfield_size() {
    playField->check_set_size();
}

void Window::on_change_theme(unsigned int theme) {
    vx::qt::GMainWindow::on_change_theme(theme);
    static const char* const names[] = {"Window, theme NORMAL", "Window, theme DARK", "Window, theme GREEN"};
    if (theme < 3) {
        vx::pp(names[theme]);
    }
}

void Window::on_exit_fullscreen_mode() {
    if (vx::qt::is_fullscreen(this)) {
        vx::qt::toggle_full_screen(this, false);
    }
}

void Window::on_touch_delta(const QPointF& delta) {
    vx::pp_trace("Window::on_touch_delta, ptDelta:$", delta);
    const bool left = delta.x() <= 0.0;
    vx::net::GPlay play = vx::net::GPlay::from_args(user, QStringLiteral("#"), QStringLiteral("brelk"));
    QJsonObject payload;
    payload.insert(QStringLiteral("cmd"), QStringLiteral("key"));
    payload.insert(QStringLiteral("val"), static_cast<int>(left ? Qt::Key_Left : Qt::Key_Right));
    payload.insert(QStringLiteral("str"), left ? QStringLiteral("Left") : QStringLiteral("Right"));
    play.payload = payload;
    vx::pp_trace("l:<<<$>>>", play.to_string());
}

void Window::ini() {
    vx::qt::GMainPanel* main = gen_main_panel(vx::qt::GLAYOUT::VBOX);
    auto* splitter = main->gen<vx::qt::GSplitter>(Qt::Vertical);
    splitter->setChildrenCollapsible(false);

    panStacked = splitter->gen<GPanel>(vx::qt::GLAYOUT::STACKED);
    panPlay = panStacked->gen_pan_vert(0);
    panPlay->set_growable(true);
    panInvitation = panStacked->gen_pan_vert();
    panInvitation->set_growable(true);
    labelInvitation = panInvitation->gen<GLabel>(QString());
    panStacked->show_stacked_widget(panPlay);

    playField = new PlayField(800.0f, 400.0f, webSocket);
    panPlay->add_widget(playField);
    playField->setMinimumHeight(100);
    playField->check_set_size();
    playField->listener_mouse_press += [this](QMouseEvent* const& event) { playField->on_mouse_press(event); };
    playField->listener_mouse_move += [this](QMouseEvent* const& event) {
        if (vx::qt::event::mouse::is_left(event)) {
            playField->on_mouse_drag(event);
        }
    };
    playField->fontSize = stored_font_size();

    panControl = splitter->gen<GPanel>(vx::qt::GLAYOUT::VBOX);
    gen_control_panel();
    gen_log_panel(splitter);
    gen_button_row();

    playField->flagSound = node.get<bool>(QStringLiteral("sound"), true);
    panControl->setVisible(node.get<bool>(QStringLiteral("chatPanel"), false));
    typeUrl = node.get<int>(QStringLiteral("typeURL"), 2);

    bind_socket();
    bind_play_field();
    playField->timer.setInterval(vx::os::is_mobile() ? 33 : 16);
    vx::qt::set_layout_extra(panButtons);
    flagSeeOfflineHintAgain = node.get<bool>(QStringLiteral("flagSeeOfflineHintAgain"), true);
}

void Window::gen_control_panel() {
    if (user.isEmpty()) {
        user = QStringLiteral("PGROUP:Varnok");
    }
    panControl->set_margins(0);
    panControl->setVisible(false);
    panControl->set_spacing(0);
    listChat = panControl->gen<vx::qt::GListView>(new QStandardItemModel());
    listChat->setMinimumHeight(50);
    listChat->set_row_limit(chatRowsMax);
    listChat->set_row_shown_max(chatRowShownMax);
    // A row is what was said; the player neither edits it nor cuts it.
    listChat->setEditTriggers(QAbstractItemView::NoEditTriggers);

    GPanel* row = panControl->gen_pan_horz(0);
    row->gen<GLabel>("chat")->setMinimumWidth(40);
    editChat = vx::qt::set_growable_horizontal(row->gen<GLineEdit>(QString()));
    editChat->setPlaceholderText(QStringLiteral("text..."));
    editChat->setMaxLength(chatRowKeptMax);
    editChat->setEnabled(false);
    buttonSend = row->gen<GButton>(">>");
    buttonSend->setEnabled(false);
    panControl->gen_horz_line(1, Qt::darkGray);

    // A line sent stays in the input, selected and with the focus: the next
    // line typed replaces it, and Return alone sends it again.
    const auto send_input = [this](const QString& text) {
        if (text.isEmpty()) {
            return;
        }
        send_message(text);
        editChat->selectAll();
        editChat->setFocus(Qt::OtherFocusReason);
    };
    editChat->listener_return_pressed_text = send_input;
    buttonSend->listener_clicked = [this, send_input] { send_input(editChat->text()); };
}

unsigned int Window::stored_font_size() const {
    const unsigned int size = node.get<unsigned int>(QStringLiteral("fontSize"), 16);
    if (std::find(fontSizes.cbegin(), fontSizes.cend(), size) == fontSizes.cend()) {
        vx::pp_warn("Window::ini, fontSize $ is none of the menu's sizes, 16 taken", size);
        return 16;
    }
    return size;
}

void Window::gen_button_row() {
    panButtons = get_main_panel()->gen_pan_horz(0);
    panButtons->setObjectName(QStringLiteral("buttons"));
    buttonStart = panButtons->gen<GButton>("start", "Start / Stop game\nPC: Space Key !");
    log_panel_control_icons(panButtons, QStringLiteral("^icons/wheel.svg"), QStringLiteral("Options"));
    auto* expand = panButtons->gen<GButton>("^icons/expand.svg", "Toggle Fullscreen");
    buttonConnect = panButtons->gen<GButton>("connect");
    indicator = panButtons->gen<GLineEdit>("0");
    indicator->setReadOnly(true);
    indicator->setMaximumWidth(20);
    vx::qt::set_background(indicator, Qt::transparent);
    panButtons->gen_spacer_horz();
    vx::qt::set_margin_horz(buttonStart, 16);

    expand->listener_clicked = [this] { vx::qt::toggle_full_screen(this, false); };
    buttonConnect->listener_clicked.context = buttonConnect;
    buttonConnect->listener_clicked = &Window::on_dialog_connect;
    buttonStart->listener_clicked = [this] { on_start_stop(); };
}

void Window::bind_socket() {
    webSocket.setReadBufferSize(socketReadSlice);
    webSocket.setMaxAllowedIncomingMessageSize(socketMessageMax);
    // A single frame over the bound is refused by its header, before its
    // payload fills the read buffer.
    webSocket.setMaxAllowedIncomingFrameSize(socketMessageMax);
    // Qt names the close handshake's code here, before the disconnection; a
    // connection that merely drops keeps the code of an earlier one.
    connect(&webSocket, &QWebSocket::aboutToClose, this, [this] {
        const QWebSocketProtocol::CloseCode code = webSocket.closeCode();
        closedWith = code == QWebSocketProtocol::CloseCodeNormal
                         ? QString()
                         : qprintF("code $ <$>", static_cast<int>(code),
                                   vx::qt::shown_line(webSocket.closeReason(), receivedShownMax));
    });
    timerAttempt.setSingleShot(true);
    connect(&timerAttempt, &QTimer::timeout, this, &Window::on_login_unanswered);
    // Precise: the pings keep their beat, a coarse timer may tick early.
    timerServerWatch.setTimerType(Qt::PreciseTimer);
    timerServerWatch.setInterval(1000);
    connect(&timerServerWatch, &QTimer::timeout, this, &Window::on_server_watch);
    webSocket.listener_connected = [this] {
        closedWith.clear();
        let_large_frames_through();
        on_connected();
        indicator->setText(QStringLiteral("1"));
        vx::qt::set_background(indicator, is_theme_dark() || is_theme_green() ? Qt::darkGreen : Qt::green);
    };
    webSocket.listener_disconnected = [this] {
        on_disconnected();
        indicator->setText(QStringLiteral("0"));
        vx::qt::set_background(indicator, Qt::transparent);
    };
    webSocket.listener_text = [this](const QString& text) {
        serverWatch.on_sign_of_life();
        frameText = text;
    };
    webSocket.listener_pong = [this] { serverWatch.on_sign_of_life(); };
    webSocket.listener_json = [this](const QJsonObject& object) { on_object(object); };
    webSocket.listener_ssl_errors = [this](const QList<QSslError>& errors) {
        vx::pp_trace("SSL Errors: $", errors.size());
        if (attemptStep != AttemptStep::None) {
            attemptSslErrors = errors;
        }
    };
    webSocket.listener_socket_error = [this](const QAbstractSocket::SocketError& error) {
        // The text may quote the server's answer to the handshake.
        const QString text = vx::qt::shown_line(webSocket.errorString(), receivedShownMax);
        if (error != QAbstractSocket::ConnectionRefusedError) {
            vx::pp_error("GWebSocket error $ => <$>", static_cast<int>(error), text);
        } else {
            vx::pp_error("GWebSocket error <$> - server running ?", text);
        }
        on_attempt_error(error, text);
    };
    vx::qt::gApp->listener_delta = [guard = QPointer<Window>(this)](const QPointF& delta) {
        if (guard) {
            guard->on_touch_delta(delta);
        }
    };
    listener_activation += [this](const bool& active) {
        vx::pp("WIN ACTIVATED:$", active);
        playField->colorBackground = active ? QColor(Qt::black) : QColor(Qt::darkGray);
        playField->update();
    };
}

void Window::bind_play_field() {
    using vx::math::ORIENT2D::Type;
    playField->listener_orient = [this](const Type&) { on_side_changed(); };
    playField->listener_out_of_field_local = [this](const Type& side) { on_ball_out_local(side); };
    playField->listener_out_of_field = [this](const Type& side) { on_confirmed_out_of_field(side); };
    playField->listener_started = [this](const vx::net::CONTROL_OWNER& owner) {
        buttonStart->setText(QStringLiteral("stop"));
        // A rally offline: the player has read why the server was left.
        clear_lost_connection_hint();
        // The opponent's serve takes the place of a press still held.
        if (owner == vx::net::REMOTE) {
            drop_held_press();
        }
    };
    playField->listener_stopped = [this](const vx::net::CONTROL_OWNER&) {
        buttonStart->setText(QStringLiteral("start"));
    };
    playField->listener_state_changed += [this] { on_play_state_changed(); };
    playField->listener_play_out = [this](const vx::net::GPlay& play) { on_paddle_moved(play); };
    playField->listener_master = [](const bool&) {};
    playField->listener_one_hit = [this] { on_one_hit(); };
    playField->listener_serve_again = [this] { on_serve_again(); };
    playField->listener_tell_side = [this] { tell_side(); };
    playField->listener_point_taken_back = [this](const bool& mine) { on_point_taken_back(mine); };
    playField->listener_travel_time = [this](const int& ms) { on_travel_time_shown(ms); };
}

void Window::on_travel_time_shown(int ms) {
    const QString shown = qprintF("speed:$", ms);
    show_field_hint(shown);
    // Only its own text goes: a hint shown since stays.
    vx::qt::invoke_later(
        [field = QPointer<PlayField>(playField), shown]() {
            if (field && field->textMessage == shown) {
                field->textMessage.clear();
                field->update();
            }
        },
        1000);
}

}  // namespace kestrun::v5
