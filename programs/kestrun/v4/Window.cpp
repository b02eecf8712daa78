// The fourth game window's construction, content, bindings, menus and hot
// keys.

#include "kestrun/v4/Window.h"

#include "kestrun/v1/MsMenu.h"
#include "kestrun/v4/PlayField.h"
#include "kestrun/v5/GameConfig.h"
#include "vx/log/pp.h"
#include "vx/net/GPlay.h"
#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GButtonGroup.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/qt/components/GSplitter.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/inline/GGui_inline.h"
#include "vx/rnd/rnd.h"
#include "vx/str/xprint.h"

#include <QPointer>
#include <QStandardItemModel>

#include <initializer_list>

namespace kestrun::v4 {

using vx::qt::GButton;
using vx::qt::GLabel;
using vx::qt::GLineEdit;
using vx::qt::GPanel;
using vx::str::qprintF;

namespace {

// Keys under which the window's node stores the server choice, the sound check box and whether the
// control panel is shown.
const QString TYPE_URL_KEY = QStringLiteral("typeURL");
const QString SOUND_KEY = QStringLiteral("sound");
const QString CONTROL_PANEL_KEY = QStringLiteral("controlPanel");

}  // namespace

// Both server addresses are read once from the version-5 configuration; try_connect later picks
// one of them by typeURL.
Window::Window() : urlLocal(kestrun::v5::config::url_local()), urlRemote(kestrun::v5::config::url_remote()) {}

Window::~Window() {
    // Members die before Qt deletes the children: the socket reports nothing
    // more from here on, and the play field, which reads the socket's state,
    // goes before the socket.
    for (vx::BaseListener* listener :
         std::initializer_list<vx::BaseListener*>{&webSocket.listener_connected, &webSocket.listener_disconnected,
                                                  &webSocket.listener_text, &webSocket.listener_json,
                                                  &webSocket.listener_ssl_errors, &webSocket.listener_socket_error}) {
        // Turning each listener off stops the lambdas that capture this from running while the
        // window is half destroyed.
        listener->enable_all_listener(false);
    }
    // Deleting a Qt child removes it from its parent, so the panels deleted later by Qt do not
    // delete it a second time.
    delete playField;
}

void Window::setup() {
    setup_node<vx::qt::WindowClazz<vx::qt::clazz::DurIdud2>>();
    ini_standards();
    // This title stays until a connection is made; on_connected then replaces it with the login
    // name.
    setWindowTitle(QStringLiteral("kestrun/v4"));
}

void Window::ini() {
    vx::qt::GMainPanel* main = gen_main_panel(vx::qt::GLAYOUT::VBOX);
    auto* splitter = main->gen<vx::qt::GSplitter>(Qt::Vertical);
    // With collapsing off, the splitter handle cannot drag the play field, the control panel or
    // the log panel down to zero height.
    splitter->setChildrenCollapsible(false);

    GPanel* panField = splitter->gen<GPanel>(vx::qt::GLAYOUT::VBOX);
    panField->set_margins(0);
    panField->set_growable(true);
    // The field is given the socket and keeps reading it for as long as it lives, which is why the
    // destructor deletes it first.
    playField = new PlayField(800.0f, 400.0f, webSocket);
    panField->add_widget(playField);
    // The minimum height and growable flag let the field take the spare height while it still
    // stays visible when the splitter is dragged.
    playField->setMinimumHeight(100);
    vx::qt::set_growable(playField);
    playField->listener_mouse_press += [this](QMouseEvent* const& event) { playField->on_mouse_press(event); };
    // Moves are passed on only while the left button is down, so hovering over the field without a
    // button does nothing.
    playField->listener_mouse_move += [this](QMouseEvent* const& event) {
        if (vx::qt::event::mouse::is_left(event)) {
            playField->on_mouse_drag(event);
        }
    };

    // The order matters: setup_pan_control creates buttonConnect, which is used at the end of ini,
    // and gen_button_row creates buttonGroup, which the stored server choice checks.
    panControl = splitter->gen<GPanel>(vx::qt::GLAYOUT::VBOX);
    setup_pan_control();
    gen_log_panel(splitter);
    gen_player_row();
    gen_button_row();

    // setup_pan_control hides the panel; this applies the stored visibility instead, and the panel
    // stays hidden when nothing is stored.
    panControl->setVisible(node.get<bool>(CONTROL_PANEL_KEY, false));
    // 0 leaves both radio buttons unchecked, 1 checks "local" and 2 checks "remote"; the names
    // match the object names set in gen_button_row.
    typeURL = node.get<int>(TYPE_URL_KEY, 0);
    if (typeURL == 1) {
        buttonGroup->set_checked(QStringLiteral("local"));
    } else if (typeURL == 2) {
        buttonGroup->set_checked(QStringLiteral("remote"));
    }
    // Connect stays disabled until a server is chosen; for example, a stored 0 keeps it off until
    // a radio button is checked.
    buttonConnect->setEnabled(typeURL > 0);

    // The bindings come after every widget exists, because their lambdas write to the labels and
    // buttons built above.
    bind_socket();
    bind_play_field();
    // Frame interval in milliseconds: 33 on mobile, 16 elsewhere; the "r" menu can change it
    // later.
    playField->timer.setInterval(vx::os::is_mobile() ? 33 : 16);
}

void Window::setup_pan_control() {
    // A default login in the "group:name" form is filled in only when user is still empty, so a
    // user set before this is kept.
    if (user.isEmpty()) {
        user = QStringLiteral("PGROUP:Varnok");
    }
    panControl->set_margins(0);
    panControl->set_spacing(0);
    // The panel is hidden here; ini then applies the stored visibility.
    panControl->setVisible(false);

    listChat = panControl->gen<vx::qt::GListView>(new QStandardItemModel());
    listChat->setMinimumHeight(50);

    GPanel* rowChat = panControl->gen_pan_horz(0);
    rowChat->gen_label(QStringLiteral("chat"), 80);
    editChat = vx::qt::set_growable_horizontal(rowChat->gen<GLineEdit>());
    editChat->setPlaceholderText(QStringLiteral("Input text here ..."));
    // Return sends only non-empty text, and the text stays in the field after sending because
    // send_message does not clear it.
    editChat->listener_return_pressed_text = [this](const QString& text) {
        if (!text.isEmpty()) {
            send_message(text);
        }
    };
    buttonSend = rowChat->gen<GButton>("send");
    // Send stays disabled until on_connected enables it; on_disconnected disables it again.
    buttonSend->setEnabled(false);
    buttonSend->listener_clicked = [this]() {
        if (!editChat->text().isEmpty()) {
            send_message(editChat->text());
        }
    };
    auto* random = rowChat->gen<GButton>("random");
    // Fills the chat field with a random 8-character string, which can then be sent like typed
    // text.
    random->listener_clicked = [this]() { editChat->setText(vx::rnd::next_QString(8, true)); };

    GPanel* rowLogin = panControl->gen_pan_horz(0);
    rowLogin->gen_label(QStringLiteral("login"), 80);
    // The login field starts with user; on_connected reads it back into user when the connection
    // opens.
    editLogin = rowLogin->gen<GLineEdit>(user);
    rowLogin->gen_label(QStringLiteral("password"), 80);
    editPassword = rowLogin->gen<GLineEdit>();
    editPassword->setEchoMode(QLineEdit::Password);
    editPassword->setPlaceholderText(QStringLiteral("Password"));
    buttonConnect = rowLogin->gen<GButton>("connect");
    // The same button both connects and disconnects; on_connected and on_disconnected switch its
    // text.
    buttonConnect->listener_clicked = [this]() { on_connect_clicked(); };

    panControl->gen_horz_line(1, Qt::black);
}

void Window::gen_player_row() {
    panPlayers = get_main_panel()->gen_pan_horz(-1);
    // Both name labels start empty; update_player_info fills them and the point fields by each
    // player's side.
    labelLeft = panPlayers->gen_label(QString());
    editPointsLeft = panPlayers->gen<GLineEdit>("0");
    editPointsLeft->setMaximumWidth(40);
    // The spacer pushes the right player's name and points to the right edge of the row.
    panPlayers->gen_spacer();
    labelRight = panPlayers->gen_label(QString());
    editPointsRight = panPlayers->gen<GLineEdit>("0");
    editPointsRight->setMaximumWidth(40);
}

void Window::gen_button_row() {
    GPanel* buttons = get_main_panel()->gen_pan_horz(0);
    buttons->setObjectName(QStringLiteral("buttons"));
    log_panel_control_icons(buttons, QStringLiteral("^icons/wheel.svg"), QStringLiteral("Options"));
    auto* expand = buttons->gen<GButton>("^icons/expand.svg", "Toggle Fullscreen");
    // Toggles full screen for this window.
    expand->listener_clicked = [this]() { vx::qt::toggle_full_screen(this, false); };
    buttons->gen_spacer();
    buttonSwap = buttons->gen<GButton>("swap");
    buttonSwap->listener_clicked = [this]() { on_swap(); };
    buttonStart = buttons->gen<GButton>("start");
    buttonStart->listener_clicked = [this]() { on_start_stop(); };
    auto* refresh = buttons->gen<GButton>("r", "refresh delay");
    refresh->listener_clicked = [this]() { on_delay_refresh_set(); };
    auto* speed = buttons->gen<GButton>("ts", "timer devider speed");
    speed->listener_clicked = [this]() { on_time_devider_speed_set(); };
    // The four game buttons get the same horizontal margin.
    for (GButton* button : {buttonSwap, buttonStart, refresh, speed}) {
        vx::qt::set_margin_horz(button, 16);
    }
    buttons->gen_spacer();
    // Rewritten by the play field's listener_fps as "n FPS".
    labelFps = buttons->gen_label(QStringLiteral("0 FPS"));
    buttons->gen_spacer();
    auto* offline = buttons->gen<GLineEdit>("offline");
    offline->setReadOnly(true);
    vx::qt::set_background(offline, Qt::transparent);
    // The activation listener set up in bind_socket switches this field's text and background.
    editFocus = buttons->gen<GLineEdit>("no focus");
    editFocus->setReadOnly(true);
    vx::qt::set_background(editFocus, Qt::transparent);
    buttons->gen_spacer();

    // The box's starting state is read from the node, and every toggle stores the new state there.
    vx::qt::GCheckBox* sound = buttons->gen_checkBox(QStringLiteral("sound"), node.get<bool>(SOUND_KEY, false), QString());
    sound->listener_toggled = [this](const bool& on) { node.set<bool>(SOUND_KEY, on); };
    vx::qt::GCheckBox* control =
        buttons->gen_checkBox(QStringLiteral("control"), node.get<bool>(CONTROL_PANEL_KEY, false), QString());
    // Shows or hides the control panel and stores the choice, which ini applies on the next start.
    control->listener_toggled = [this](const bool& on) {
        panControl->setVisible(on);
        node.set<bool>(CONTROL_PANEL_KEY, on);
    };

    radioLocal = buttons->gen<vx::qt::GRadioButton>("Local");
    radioLocal->setObjectName(QStringLiteral("local"));
    // The remote radio button is labelled with the remote host name from the version-5
    // configuration.
    radioRemote = buttons->gen<vx::qt::GRadioButton>(kestrun::v5::config::remote_host());
    radioRemote->setObjectName(QStringLiteral("remote"));
    // Both radio buttons sit in one group; on_server_toggled tells them apart by the object names
    // "local" and "remote".
    buttonGroup = new vx::qt::GButtonGroup(buttons, {radioLocal, radioRemote});
    buttonGroup->listener_toggled = [this](const vx::qt::ButtonToggled& toggled) {
        on_server_toggled(toggled.button->objectName(), toggled.checked);
    };
}

// Maps a radio event to typeURL: unchecked gives 0, "local" checked gives 1, "remote" checked
// gives 2. For example, checking "remote" stores 2 and enables connect.
void Window::on_server_toggled(const QString& name, bool checked) {
    vx::pp("toggled button:$, flagON:$", name, checked);
    if (!checked) {
        typeURL = 0;
    } else if (name == QLatin1String("local")) {
        typeURL = 1;
    } else if (name == QLatin1String("remote")) {
        typeURL = 2;
    }
    node.set<int>(TYPE_URL_KEY, typeURL);
    buttonConnect->setEnabled(typeURL > 0);
    // Asks the application to sync its settings right away, so the stored choice does not wait for
    // the window to close.
    vx::qt::GApp::sync_app_settings(true);
}

void Window::bind_socket() {
    webSocket.listener_connected = [this]() { on_connected(); };
    webSocket.listener_disconnected = [this]() { on_disconnected(); };
    // Plain text frames are ignored; only JSON objects reach on_object.
    webSocket.listener_text = [](const QString&) {};
    webSocket.listener_json = [this](const QJsonObject& object) { on_object(object); };
    webSocket.listener_ssl_errors = [](const QList<QSslError>& errors) {
        // Only the number of SSL errors is logged.
        vx::pp_trace("SSL Errors: $", errors.size());
    };
    webSocket.listener_socket_error = [](const QAbstractSocket::SocketError& error) {
        vx::pp_error("Socket Error, errSock:$", static_cast<int>(error));
    };
    // The application outlives the window: its callback checks the window is still there.
    if (vx::qt::gApp != nullptr) {
        // The QPointer becomes null once the window is destroyed, so a late delta is dropped
        // instead of reaching a deleted window.
        vx::qt::gApp->listener_delta = [guard = QPointer<Window>(this)](const QPointF& delta) {
            if (guard) {
                vx::pp("* ptDelta:$", delta);
                guard->on_touch_delta(delta);
            }
        };
    }
    listener_activation += [this](const bool& active) {
        // Uses the current theme's colorIndicator, so a theme change shows up at the next
        // activation change.
        vx::qt::set_background(editFocus, active ? colorIndicator : QColor(Qt::transparent));
        editFocus->setText(active ? QStringLiteral("focus") : QStringLiteral("no focus"));
    };
}

void Window::bind_play_field() {
    using vx::math::ORIENT2D::Type;
    playField->listener_fps = [this](const unsigned int& fps) { labelFps->setText(qprintF("$ FPS", fps)); };
    // A side change from the field updates me, opponent and the players' row.
    playField->listener_orient = [this](const Type& side) { on_side_changed(side); };
    // The field's local out-of-field report becomes a play message, applied here and sent to the
    // group.
    playField->listener_out_of_field_local = [this](const Type& side) { on_ball_out_local(side); };
    // A confirmed out-of-field ends the rally and scores it in on_out_of_field.
    playField->listener_out_of_field = [this](const Type& side) { on_out_of_field(side); };
    playField->listener_started = [this](const vx::net::CONTROL_OWNER&) {
        buttonStart->setText(QStringLiteral("stop"));
        // Swap is disabled during a rally; on_swap also returns early while the field runs.
        buttonSwap->setEnabled(false);
    };
    playField->listener_stopped = [this](const vx::net::CONTROL_OWNER&) {
        buttonStart->setText(QStringLiteral("start"));
        buttonSwap->setEnabled(true);
    };
    playField->listener_state_changed += [this]() {
        vx::pp_info("STATE CHANGED, states {$}", PLAY_STATE::to_string(playField->playState));
        // Start is enabled unless the window is connected but has no opponent yet. For example,
        // offline it is enabled; after on_connected and before set_opponent it is disabled.
        buttonStart->setEnabled(!playField->is_state_CONNECTED1() || playField->is_state_CONNECTED2());
    };
    // Paddle moves from the field go out as play messages with this user as sender.
    playField->listener_play_out = [this](const vx::net::GPlay& paddle) { on_paddle_moved(paddle); };
}

void Window::setup_base_hotkeys() {
    // The base hotkeys are set up first, and the game keys are added to them.
    vx::qt::GMainWindow::setup_base_hotkeys();

    // A paddle key: with Ctrl it steers the other paddle, which only the
    // game on one machine allows.
    const auto bind_paddle = [this](const char* keys, Qt::Key key, bool ctrl) {
        gen_action(QString::fromLatin1(keys))->listener_triggered = [this, keys, key, ctrl]() {
            if (ctrl && webSocket.isValid()) {
                return;
            }
            vx::pp(keys);
            // A synthetic key press; Ctrl marks it as the other paddle's key, and send_key_event
            // both applies it and sends it.
            const QKeyEvent event(QEvent::KeyPress, key, ctrl ? Qt::ControlModifier : Qt::NoModifier, QString());
            send_key_event(&event);
        };
    };
    bind_paddle("Up", Qt::Key_Up, false);
    bind_paddle("Ctrl+Up", Qt::Key_Up, true);
    bind_paddle("Down", Qt::Key_Down, false);
    bind_paddle("Ctrl+Down", Qt::Key_Down, true);
    gen_action(QStringLiteral("Space"))->listener_triggered = [this]() {
        vx::pp("Space");
        // Space does the same as the start/stop button.
        on_start_stop();
    };
}

void Window::on_change_theme(unsigned int theme) {
    vx::qt::GMainWindow::on_change_theme(theme);
    // Themes 0, 1 and 2 set the focus colour; any other value keeps the previous one. The focus
    // field is repainted only at the next activation change.
    switch (theme) {
        case 0:
            vx::pp("Window, theme NORMAL");
            colorIndicator = Qt::green;
            break;
        case 1:
            vx::pp("Window, theme DARK");
            colorIndicator = QColor(Qt::green).darker(200);
            break;
        case 2:
            vx::pp("Window, theme GREEN");
            colorIndicator = Qt::darkBlue;
            break;
        default:
            break;
    }
}

void Window::on_delay_refresh_set() {
    // Offers fixed frame intervals in milliseconds with the current one preselected; the choice
    // changes only the local timer and is never sent.
    kestrun::v1::show_ms_menu(this, {10, 16, 20, 25, 30, 33, 40, 50, 80, 100, 150, 200, 250, 300},
                              static_cast<unsigned int>(playField->timer.interval()), [this](unsigned int ms) {
                                  vx::pp("Window::on_delay_refresh_set, val:$", ms);
                                  playField->timer.setInterval(static_cast<int>(ms));
                              });
}

void Window::on_time_devider_speed_set() {
    vx::pp("Window::on_time_devider_speed_set");
    // The travel time goes through set_travel_time, so, unlike the frame interval, it also reaches
    // the peer when connected.
    kestrun::v1::show_ms_menu(
        this, {100, 200, 300, 400, 500, 700, 1000, 1200, 1400, 1600, 1800, 2000, 3000, 4000, 5000, 10000},
        static_cast<unsigned int>(playField->tm_travel()), [this](unsigned int ms) { set_travel_time(ms); });
}

void Window::on_touch_delta(const QPointF& delta) {
    vx::pp("Window::on_touch_delta, ptDelta:$", delta);
    // A delta with x zero or below counts as left: x = -5 or 0 gives "Left", x = 3 gives "Right".
    const bool left = delta.x() <= 0.0;
    vx::net::GPlay play = new_play();
    play.payload = QJsonObject{{"cmd", "key"},
                               {"val", static_cast<int>(left ? Qt::Key_Left : Qt::Key_Right)},
                               {"str", left ? "Left" : "Right"}};
    vx::pp("l:<<<$>>>", play.to_string());
}

}  // namespace kestrun::v4
