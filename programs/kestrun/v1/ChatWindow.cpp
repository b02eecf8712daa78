/*
 * Builds the shared chat-and-play window and wires its socket. ini lays out the field, the control
 * panel and the buttons row, restores the chosen server from the settings and routes socket events
 * to the handlers. Connecting sends a login with the login edit's text, and that text then signs
 * every chat and key message. Each incoming object is parsed once: pings are answered with GBrelk,
 * chat lines are listed and play messages are only logged. Where versions differ, the version
 * number picks the menu values, the log lines and the fatal report locations.
 */
#include "kestrun/v1/ChatWindow.h"

#include "kestrun/v1/MsMenu.h"
#include "kestrun/v1/ServerLink.h"
#include "kestrun/v5/GameConfig.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/net/GAbstractMessage.h"
#include "vx/net/GKeepAlive.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GButtonGroup.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/qt/components/GSplitter.h"
#include "vx/qt/components/GTimer.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/inline/GGui_inline.h"
#include "vx/rnd/rnd.h"
#include "vx/str/xprint.h"

#include <QJsonObject>
#include <QPointer>
#include <QStandardItemModel>

#include <initializer_list>

namespace kestrun::v1 {

using vx::str::xprintF;

namespace {

// Settings key under which the chosen server kind is kept between runs; it is read in ini and
// written on each radio toggle.
const QString TYPE_URL_KEY = QStringLiteral("typeURL");

/// Where the fatal reports of on_object point, per version.
struct FatalLines {
    int chat;
    int play;
};
// Indexed by version minus one, so version 2 reports chat at 356 and play at 368.
constexpr FatalLines FATAL_LINES[] = {{360, 372}, {356, 368}, {375, 387}};

}  // namespace

// Both server URLs are fixed from the configuration when the window is built; the radio buttons
// only choose between them.
ChatWindow::ChatWindow(int version)
    : urlLocal(kestrun::v5::config::url_local()), urlRemote(kestrun::v5::config::url_remote()), version(version) {}

ChatWindow::~ChatWindow() = default;

// The default adds no rows; a version overrides it to fill the gap between the control panel and
// the buttons row.
void ChatWindow::gen_extra_rows(vx::qt::GPanel*) {}

void ChatWindow::ini() {
    vx::qt::GMainPanel* mainPanel = gen_main_panel(vx::qt::GLAYOUT::VBOX);
    auto* splitter = mainPanel->gen<vx::qt::GSplitter>(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    auto* panelField = splitter->gen<vx::qt::GPanel>(vx::qt::GLAYOUT::VBOX);
    panelField->set_margins(0);
    panelField->set_growable(true);
    gen_play_field(panelField);

    // panelControl must exist before setup_pan_control, which fills it and creates buttonConnect;
    // the code below uses buttonConnect when it applies the stored server kind.
    panelControl = mainPanel->gen_pan_vert(-1);
    setup_pan_control();

    gen_log_panel(splitter);
    log_panel->setMinimumHeight(50);
    gen_extra_rows(mainPanel);

    vx::qt::GPanel* buttons = mainPanel->gen_pan_horz(-1);
    buttons->set_margins(0);
    buttons->setObjectName(QStringLiteral("buttons"));
    auto* full = buttons->gen<vx::qt::GButton>("^icons/expand.svg", "Toggle Fullscreen");
    full->listener_clicked = [this]() { vx::qt::toggle_full_screen(this, false); };
    buttons->gen_spacer();
    gen_play_buttons(buttons);
    auto* br = buttons->gen<vx::qt::GButton>("r", "refresh delay");
    br->listener_clicked = [this]() { on_delay_refresh_set(); };
    auto* bts = buttons->gen<vx::qt::GButton>("ts", "timer devider speed");
    bts->listener_clicked = [this]() { on_time_devider_speed_set(); };
    vx::qt::set_margin_horz(br, 16);
    vx::qt::set_margin_horz(bts, 16);
    buttons->gen_spacer();
    vx::qt::GLabel* labelFps = buttons->gen_label(QStringLiteral("00 FPS"));
    // The field reports frames per second through this listener; the label shows the placeholder
    // 00 FPS until the first report.
    fps_listener() = [labelFps](unsigned int fps) { labelFps->setText(vx::str::qprintF("$ FPS", fps)); };
    buttons->gen_spacer();
    vx::qt::GCheckBox* control = buttons->gen_checkBox(QStringLiteral("control"), false, QString());
    // The control panel starts hidden and the box starts unchecked, so the two stay in step.
    control->listener_toggled = [this](bool on) { panelControl->setVisible(on); };
    radioLocal = buttons->gen<vx::qt::GRadioButton>("Local");
    radioLocal->setObjectName(QStringLiteral("local"));
    radioRemote = buttons->gen<vx::qt::GRadioButton>(kestrun::v5::config::remote_host());
    radioRemote->setObjectName(QStringLiteral("remote"));
    buttonGroup = new vx::qt::GButtonGroup(buttons, {radioLocal, radioRemote});
    buttonGroup->listener_toggled = [this](const vx::qt::ButtonToggled& t) { on_server_toggled(t.button, t.checked); };

    // A missing key gives NO_TYPE: no radio is checked and connect stays disabled until the user
    // picks a server.
    typeURL = node.get<int>(TYPE_URL_KEY, NO_TYPE);
    if (typeURL == REMOTE) {
        buttonGroup->set_checked(QStringLiteral("remote"));
    } else if (typeURL == LOCAL) {
        buttonGroup->set_checked(QStringLiteral("local"));
    }
    buttonConnect->setEnabled(typeURL > NO_TYPE);
    if (version == 1) {
        vx::pp("tmp:$", typeURL);
    }

    webSocket.listener_connected = [this]() { on_connected(); };
    webSocket.listener_disconnected = [this]() { on_disconnected(); };
    webSocket.listener_text = [](const QString&) {};
    // Only JSON frames are acted on; plain text frames go to the empty listener above and are
    // dropped.
    webSocket.listener_json = [this](const QJsonObject& obj) { on_object(obj); };
    webSocket.listener_ssl_errors = [](const QList<QSslError>& errors) {
        vx::pp("SSL Errors: $", errors.size());
    };
    webSocket.listener_socket_error = [](const QAbstractSocket::SocketError& err) {
        vx::pp_error("Socket Error, errSock:$", static_cast<int>(err));
    };
    // The application outlives the window: its callback checks the window is still there.
    if (vx::qt::gApp != nullptr) {
        vx::qt::gApp->listener_delta = [self = QPointer<ChatWindow>(this)](const QPointF& delta) {
            if (self != nullptr) {
                vx::pp("* ptDelta:$", delta);
                self->on_touch_delta(delta);
            }
        };
    }
    // On mobile the frame timer ticks every 33 ms, about 30 frames per second.
    if (vx::os::is_mobile()) {
        frame_timer().setInterval(33);
    }
}

void ChatWindow::setup_pan_control() {
    panelControl->set_margins(0);
    panelControl->setVisible(false);
    panelControl->set_spacing(0);

    listChat = panelControl->gen<vx::qt::GListView>(new QStandardItemModel());
    vx::qt::set_growable(listChat);
    listChat->setMinimumHeight(50);

    vx::qt::GPanel* rowChat = panelControl->gen_pan_horz(0);
    rowChat->gen_label(QStringLiteral("chat"), 80);
    editChat = rowChat->gen<vx::qt::GLineEdit>();
    vx::qt::set_growable_horizontal(editChat);
    editChat->setPlaceholderText(QStringLiteral("Input text here ..."));
    editChat->listener_return_pressed_text = [this](const QString& text) { send_text_if_any(text); };
    buttonSend = rowChat->gen<vx::qt::GButton>("send");
    // Send stays disabled until on_connected and is disabled again on disconnect.
    buttonSend->setEnabled(false);
    buttonSend->listener_clicked = [this]() { send_text_if_any(editChat->text()); };
    auto* random = rowChat->gen<vx::qt::GButton>("random");
    // The random text only fills the edit; it goes out when send or return is pressed.
    random->listener_clicked = [this]() { editChat->setText(vx::rnd::next_QString(8, true)); };

    vx::qt::GPanel* rowLogin = panelControl->gen_pan_horz(0);
    rowLogin->gen_label(QStringLiteral("login"), 80);
    // The prefilled login is only a default; whatever the edit holds at connect time becomes the
    // user.
    editLogin = rowLogin->gen<vx::qt::GLineEdit>("PGROUP:Pesko");
    rowLogin->gen_label(QStringLiteral("password"), 80);
    editPassword = rowLogin->gen<vx::qt::GLineEdit>();
    editPassword->setEchoMode(QLineEdit::Password);
    editPassword->setPlaceholderText(QStringLiteral("Password"));
    buttonConnect = rowLogin->gen<vx::qt::GButton>("connect");
    buttonConnect->listener_clicked = [this]() { on_connect_clicked(); };

    panelControl->gen_horz_line(1, Qt::black);
}

// Empty text is dropped here, so pressing return on an empty edit sends nothing.
void ChatWindow::send_text_if_any(const QString& text) {
    if (!text.isEmpty()) {
        send_message(text);
    }
}

void ChatWindow::on_delay_refresh_set() {
    // The current interval goes to the menu as its current value. Version 1 offers 10 to 100 ms;
    // later versions offer up to 300 ms and log the chosen value.
    const auto current = static_cast<unsigned int>(frame_timer().interval());
    if (version == 1) {
        vx::pp("Window::on_delay_set");
        show_ms_menu(this, {10, 16, 20, 25, 30, 33, 40, 50, 80, 100}, current,
                     [this](unsigned int ms) { frame_timer().setInterval(static_cast<int>(ms)); });
        return;
    }
    show_ms_menu(this, {10, 16, 20, 25, 30, 33, 40, 50, 80, 100, 150, 200, 250, 300}, current,
                 [this](unsigned int ms) {
                     vx::pp("Window::on_delay_refresh_set, val:$", ms);
                     frame_timer().setInterval(static_cast<int>(ms));
                 });
}

void ChatWindow::on_time_devider_speed_set() {
    vx::pp("Window::on_time_devider_speed_set");
    // The chosen travel time goes to the version through set_travel_ms; version 1's list starts at
    // 500 ms, later ones at 100 ms.
    const auto choose = [this](unsigned int ms) { set_travel_ms(ms); };
    if (version == 1) {
        show_ms_menu(this, {500, 700, 1000, 1200, 1400, 1600, 1800, 2000}, travel_ms(), choose);
    } else {
        show_ms_menu(this, {100, 200, 300, 400, 500, 700, 1000, 1200, 1400, 1600, 1800, 2000}, travel_ms(), choose);
    }
}

void ChatWindow::on_server_toggled(QAbstractButton* button, bool checked) {
    vx::pp("toggled button:$, flagON:$", button->objectName(), checked);
    // Unchecking a radio clears the choice, so connect is disabled until another is checked.
    if (!checked) {
        typeURL = NO_TYPE;
    } else {
        typeURL = button == radioLocal ? LOCAL : REMOTE;
    }
    // The choice is stored and synced at once, so the next ini restores it.
    node.set<int>(TYPE_URL_KEY, typeURL);
    buttonConnect->setEnabled(typeURL > NO_TYPE);
    vx::qt::GApp::sync_app_settings(true);
}

void ChatWindow::on_connect_clicked() {
    // try_connect is handed to toggle_connection together with the socket. The same button serves
    // both ways, and its label switches in on_connected and on_disconnected.
    toggle_connection(webSocket, [this]() { try_connect(); });
}

void ChatWindow::try_connect() { open_server(webSocket, typeURL, urlLocal, urlRemote); }

void ChatWindow::on_connected() {
    vx::pp("Window::on_connected **");
    buttonSend->setEnabled(true);
    buttonConnect->setText(QStringLiteral("disconnect"));
    // user is taken now, so changing the login edit later does not change the sender until the
    // next connection.
    user = editLogin->text();
    vx::net::GLogin login;
    login.from = user;
    // The login goes to the server, addressed "+", with the password edit's text.
    login.to = QStringLiteral("+");
    login.pw = editPassword->text();
    login.send(webSocket);
    set_string("$", user);
}

void ChatWindow::on_disconnected() {
    vx::pp("disconnected");
    buttonConnect->setText(QStringLiteral("connect"));
    // The connect button flashes red for 1000 ms to show the lost connection; user keeps its last
    // value.
    vx::qt::flash(buttonConnect, Qt::red, 1000);
    buttonSend->setEnabled(false);
}

void ChatWindow::send_message(const QString& text) {
    // With the socket not valid, the message is dropped with an error log, and nothing is listed
    // or selected.
    if (!webSocket.isValid()) {
        vx::pp_error("Window::send_message, webSocket not valid !");
        return;
    }
    vx::pp("Window::send_message *, from <<<$>>>, to <<<$>>>, <<<$>>>", user, "+", text);
    vx::net::GMessage msg;
    msg.subType = QStringLiteral("text");
    msg.text = text;
    msg.to = QStringLiteral("#");
    msg.from = user;
    msg.send(webSocket);
    // The own line is listed locally as me: followed by the text; the text is then selected and
    // focused so new typing replaces it.
    listChat->gen_item(QStringLiteral("me:") + text);
    editChat->selectAll();
    editChat->setFocus(Qt::OtherFocusReason);
}

const char* ChatWindow::fatal_file() const {
    // version must be 1, 2 or 3, the only indexes this table and FATAL_LINES hold.
    static const char* const files[] = {"v1/Window", "v2/Window", "v3/Window"};
    return files[version - 1];
}

void ChatWindow::on_object(const QJsonObject& obj) {
    // A frame the message factory cannot parse gives null and is logged and dropped.
    const std::unique_ptr<vx::net::GAbstractMessage> msg = vx::net::GAbstractMessage::create_from_json(obj);
    if (msg == nullptr) {
        vx::pp_error("Window::on_object, xmsg == nullptr");
        return;
    }
    // A ping is answered with a GBrelk to the server, signed with the current user.
    if (msg->is_GPing()) {
        vx::net::GBrelk brelk;
        brelk.from = user;
        brelk.to = QStringLiteral("+");
        brelk.send(webSocket);
    } else if (msg->is_GMessage()) {
        const auto* chat = dynamic_cast<const vx::net::GMessage*>(msg.get());
        if (chat == nullptr) {
            vx::nullPointerHandling(fatal_file(), FATAL_LINES[version - 1].chat, QStringLiteral("xChat == NULL"));
        }
        vx::pp("CHAT message");
        vx::pp("$", chat->to_string());
        // Chat lines are listed as sender, colon, text: text hi from g1:bob shows as g1:bob:hi.
        listChat->gen_item(chat->from + QStringLiteral(":") + chat->text);
    } else if (msg->is_GPlay()) {
        const auto* play = dynamic_cast<const vx::net::GPlay*>(msg.get());
        if (play == nullptr) {
            vx::nullPointerHandling(fatal_file(), FATAL_LINES[version - 1].play, QStringLiteral("msgPlay == NULL"));
        }
        vx::pp("PLAY message");
        vx::pp("$", play->to_string());
    }
}

namespace {

// Builds a group-addressed play message whose payload carries the key code in val and its name in
// str, for example cmd key, val Qt::Key_Left, str Left.
vx::net::GPlay key_play(const QString& user, int key, const QString& text) {
    vx::net::GPlay play = vx::net::GPlay::from_args(user, QStringLiteral("#"), QStringLiteral("brelk"));
    play.payload = QJsonObject{{"cmd", "key"}, {"val", key}, {"str", text}};
    return play;
}

}  // namespace

void ChatWindow::on_touch_delta(const QPointF& delta) {
    const std::string line = xprintF(0, "Window::on_touch_delta, ptDelta:$", delta);
    if (version == 1) {
        vx::pp_trace(line);
    } else {
        vx::pp(line);
    }
    // A zero x counts as left, so a purely vertical drag yields Left.
    const bool left = delta.x() <= 0.0;
    const vx::net::GPlay play = key_play(user, left ? Qt::Key_Left : Qt::Key_Right,
                                         left ? QStringLiteral("Left") : QStringLiteral("Right"));
    vx::pp("l:<<<$>>>", play.to_string());
}

void ChatWindow::on_key_pressed(const QKeyEvent* ev) {
    const QString text = vx::qt::event::key::to_string(ev);
    vx::pp("Window::on_key_pressed, key press:$", text);
    // Each key press goes to the group signed with user, which stays empty before the first
    // connection.
    const vx::net::GPlay play = key_play(user, ev->key(), text);
    vx::pp("l:<<<$>>>", play.to_string());
    play.send(webSocket);
}

}  // namespace kestrun::v1
