#pragma once
// The game's top-level window: owns the socket to the chat-and-play server,
// builds the play field with the chat, invitation and button panels around
// it, keeps the two players of a match and ties every event source of the
// game to its handler.
//
// The class's code is split by concern: Window.cpp (construction, content,
// bindings, small window operations), WindowNetPlay.cpp (messages in and
// out, play actions, players and state display), WindowConnection.cpp
// (connecting, disconnecting, the connection dialog) and WindowHotkeys.cpp
// (hot keys, options menu, invitation and offline hint).

#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/MatchRules.h"
#include "kestrun/v5/Player.h"
#include "kestrun/v5/ServerAddress.h"
#include "kestrun/v5/ServerWatch.h"
#include "vx/math/orient2d.h"
#include "vx/net/GWebSocket.h"
#include "vx/qt/GMainWindow.h"

#include <QJsonObject>
#include <QKeyEvent>
#include <QPointF>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>

namespace vx::net {
class GErrorMsg;
class GMessage;
class GPlay;
}  // namespace vx::net

namespace vx::qt {
class GButton;
class GLabel;
class GLineEdit;
class GListView;
class GPanel;
}  // namespace vx::qt

namespace kestrun::v5 {

class DialogConnection;
class PlayField;

class Window : public vx::qt::GMainWindow {
    Q_OBJECT

public:
    /// The chat list keeps this many of the newest lines: a flood of chat
    /// costs the same per line however long it runs.
    static constexpr int chatRowsMax = 1000;
    /// A chat row shows at most this many characters of its line, on one
    /// line, so that a long line costs no more to lay out and paint than a
    /// short one; the row itself keeps up to `chatRowKeptMax`. It is
    /// about what a chat panel across a wide window holds: a row wider than
    /// the panel ends in "…" at its edge anyway, and every paint lays out the
    /// text of each visible row again.
    static constexpr int chatRowShownMax = 200;
    /// A chat row keeps at most this many characters of its line, as many as
    /// the chat field lets a player type; a longer line ends in "…". The list
    /// holds its rows whole, so a flood of long lines costs memory by this
    /// bound, not by what a member sends.
    static constexpr int chatRowKeptMax = 32767;
    /// The log line of a received message shows at most this many characters
    /// of its frame, and the frame's size.
    static constexpr int receivedShownMax = 1000;
    /// The play field's font sizes the options menu offers; a stored size
    /// must be one of them.
    static constexpr std::array<unsigned int, 8> fontSizes = {10, 11, 12, 13, 14, 16, 18, 20};

    Window();
    ~Window() override;

    void setup() override;
    void setup_base_hotkeys() override;
    void ini() override;
    void on_menu_options() override;
    void on_change_theme(unsigned int theme) override;

    /// The post-initialisation step: takes over the start-up values and,
    /// with `login`, connects from the event loop. `host` is the "host"
    /// option: "localhost" chooses the local server, empty the remote one
    /// the window was built with, any other text names the remote server
    /// (ServerAddress.h), whose error, if it names none, is logged.
    void post_after_ini(const QString& user, const QString& password, const QString& host, bool login);
    void check_playfield_size();
    void on_exit_fullscreen_mode();
    /// Builds the key payload a touch swipe stands for; it is only traced.
    void on_touch_delta(const QPointF& delta);

    // Network play (WindowNetPlay.cpp).
    void on_object(const QJsonObject& object);
    void on_XMessage(const vx::net::GMessage& message);
    void on_login(const vx::net::GMessage& message);
    void on_login_friend(const vx::net::GMessage& message);
    /// The waiting page and the invitation, where shown, say anew whom this
    /// member waits for: the group changed.
    void show_waiting_pages();
    void on_bye();
    /// The pair the roster gives now: a match ends when the opponent left,
    /// and one begins when the first two of the list are this user and
    /// someone else.
    void update_pair();
    /// The server's ERROR: before its welcome, the refusal of this login.
    void on_error_message(const vx::net::GErrorMsg& error);
    void send_message(const QString& text);
    void on_start_stop();
    void set_travel_time(int ms);
    void send_key_event(const QKeyEvent* event);
    void send_key_event(const QKeyEvent& event);
    void on_switch_side();
    void on_confirmed_out_of_field(vx::math::ORIENT2D::Type side);
    void on_play_state_changed();
    void update_player_info();

    // Connection (WindowConnection.cpp).
    void on_dialog_connect();
    void on_dialog_already_connected();
    void try_connect();
    void try_connect_via_cmd();
    void disconnect();
    bool is_connected() const;
    bool is_local_host() const;
    void on_connected();
    void on_disconnected();
    /// Does what the server watch says is due: a ping, or giving up a server
    /// that stopped answering, which takes the game offline as a close by
    /// the server does.
    void on_server_watch();
    static QString get_pure_user(const QString& user);
    static QString get_group(const QString& user);

    // Hot keys, options menu and texts (WindowHotkeys.cpp).
    void on_show_invitation();
    void show_offline_player_mode();

    QString user;
    /// For the server login only: never stored, never logged.
    QString password;
    /// The chosen server: "localhost", or the remote server as it is shown.
    QString host;
    vx::qt::GPanel* panStacked = nullptr;
    vx::qt::GPanel* panPlay = nullptr;
    vx::qt::GPanel* panInvitation = nullptr;
    vx::qt::GLabel* labelInvitation = nullptr;
    vx::qt::GListView* listChat = nullptr;
    vx::qt::GLineEdit* editChat = nullptr;
    vx::qt::GButton* buttonSend = nullptr;
    vx::qt::GButton* buttonConnect = nullptr;
    vx::net::GWebSocket webSocket;
    PlayField* playField = nullptr;
    vx::qt::GLineEdit* indicator = nullptr;
    /// 0 no server type, 1 local, 2 remote; the window attribute "typeURL".
    int typeUrl = 0;
    QString urlLocal;
    /// The remote server: KESTRUN_REMOTE_HOST's or the built-in one when the
    /// window is built, the one "host" names from the start-up values on.
    ServerAddress remote;
    QString title;
    vx::qt::GPanel* panButtons = nullptr;
    vx::qt::GButton* buttonStart = nullptr;
    vx::qt::GPanel* panControl = nullptr;
    Player me;
    Player opponent;
    bool flagSeeOfflineHintAgain = true;
    /// The open connection dialog; cleared while the dialog is destroyed.
    QPointer<DialogConnection> diaConn;
    /// The dialog's OK refuses passwords of 2 characters or fewer; the
    /// console deliverable connects without that check.
    bool flagCheckPasswordLength = true;
    /// The server welcomed this connection's login; until then the window
    /// neither says it is online nor waits for a friend.
    bool flagLoggedIn = false;
    /// The group's members in the order every member keeps, and the pair.
    GroupRoster roster;
    /// The match the pair plays, which every play message names.
    MatchIdentity match;
    /// A press that came before the sides were settled, served once they are.
    bool flagServeHeld = false;
    /// An attempt to connect and log in that has not been welcomed this many
    /// milliseconds after it began (OK in the dialog, or the start with
    /// "login") is given up, whichever step it waits at.
    int msAttemptMax = 10000;
    /// How far the running attempt got; None while none runs.
    AttemptStep attemptStep = AttemptStep::None;
    /// Whether the server still answers: every text frame and every pong
    /// is a sign of life.
    ServerWatch serverWatch;
    /// Calls on_server_watch() every second while connected: started as each
    /// connection comes up, stopped as it ends. A driver with a clock of its
    /// own stops it once the connection is up and calls on_server_watch()
    /// itself.
    QTimer timerServerWatch;

private:
    /// The code and reason of the close handshake that ends the connection;
    /// empty for a normal close or none.
    QString closedWith;
    /// The text of the frame being handled, for its log line; the socket
    /// hands it over just before the frame's object.
    QString frameText;
    /// Runs from the start of an attempt to its welcome.
    QTimer timerAttempt;
    /// Counts the attempts: a report queued for one is dropped once another
    /// began.
    quint64 attemptSerial = 0;
    /// The server the running attempt goes to, as the player named it, with
    /// its port; and its name or address alone, as its certificate must name it.
    QString attemptServer;
    QString attemptHost;
    /// The certificate errors of the running attempt's TLS handshake, which
    /// Qt reports before the handshake's failure.
    QList<QSslError> attemptSslErrors;
    /// What the running attempt's first failure shows, once the reports of
    /// the same failure are all in.
    std::optional<texts::Box> attemptFailure;
    /// The running attempt's connection ended; its failure is about to be said.
    bool attemptLost = false;
    /// This side closes the connection: its end is no news to the player.
    bool flagCloseAsked = false;
    /// The play field shows the running attempt's step: Space asked for it,
    /// and no other hint took its place since.
    bool attemptOnField = false;

    void gen_control_panel();
    void gen_button_row();
    /// The window node's "fontSize", or 16 when it holds none of the menu's
    /// sizes: a damaged value would make every paint of the field warn.
    unsigned int stored_font_size() const;
    void bind_socket();
    void bind_play_field();
    /// Lets the socket's read buffer grow for a frame larger than a slice.
    void let_large_frames_through();
    /// The TCP socket under the WebSocket, the one of its newest opening;
    /// null when there is none.
    QAbstractSocket* transport() const;
    /// Runs the operation from the event loop, unless the window is gone by then.
    void queue_call(void (Window::*operation)());
    /// Ends a rally of the offline game on this field alone: a connection
    /// begins, and its match must find no ball of it.
    void stop_offline_rally();
    /// Whether `name` may go to the server as this player's login. One that
    /// the name rule refuses is said in a box, with a line from `caller`,
    /// and nothing is connected; `inDialog`: the dialog named it.
    bool may_log_in_as(const QString& name, const char* caller, bool inDialog);
    /// Applies a play action to the own field, then sends it when connected.
    void apply_and_send(const vx::net::GPlay& play);
    /// Sends a play message of the match, naming it; nothing while this
    /// member waits for the match's opening.
    void send_play(vx::net::GPlay play);
    /// Whether the opponent's play message belongs to the match; an opening
    /// opens it here.
    bool admits_to_match(const vx::net::GPlay& play);
    /// The other member's opening: a match with its token begins.
    void on_opening(const QJsonObject& payload);
    /// Only the current opponent may steer this field.
    bool is_from_opponent(const vx::net::GPlay& play) const;
    /// Logs a received message as its frame's first characters and its size,
    /// built only when the debug level is on.
    void log_received(const QString& frame, const QJsonObject& object) const;
    /// Appends "from:text" to the chat list, kept to `chatRowKeptMax`.
    void add_chat_row(const QString& from, const QString& text);
    // The play field's reports (WindowNetPlay.cpp).
    /// The field's own side changed: the texts over the halves follow it.
    void on_side_changed();
    void on_ball_out_local(vx::math::ORIENT2D::Type side);
    void on_paddle_moved(const vx::net::GPlay& paddle);
    void on_one_hit();
    /// Sends the running rally's serve once more, and where its ball is now.
    void on_serve_again();
    /// Sends the ball of the rally this side computes.
    void send_ball_sync();
    /// A match with `other` begins: the earlier of the two in the list tells
    /// its side, the other waits for it.
    void start_match(const QString& other);
    /// Tells the opponent this side's side and paddle: as the match with
    /// `opensWith` opens, or as the answer to its switch (no name).
    void tell_side(const QString& opensWith = QString());
    /// A crossing serve beat this side's latest serve: its point counts no more.
    void on_point_taken_back(bool mine);
    /// "`start`: {me}, opponent{…}", each with the side it plays.
    void log_players(const char* start) const;
    /// Serves the held press once the sides are settled.
    void serve_held_press();
    void drop_held_press();
    /// Puts `hint` on the play field in place of whatever it showed, the
    /// attempt's step included.
    void show_field_hint(const QString& hint);
    /// Clears the play field's hint when it is `hint`, and no other.
    void clear_field_hint(const QString& hint);
    /// Clears the hint that says why the last connection was lost: the next
    /// connection or rally makes it old news.
    void clear_lost_connection_hint();
    void on_travel_time_shown(int ms);
    /// Creates, prefills and shows the modal connection dialog.
    void open_dialog();
    // An attempt to connect and log in (WindowConnection.cpp).
    /// The server the dialog's choice or the start-up host names, as the
    /// player named it, with its port.
    QString server_shown(bool local) const;
    /// What both ways of connecting do, `caller` naming the way in the log:
    /// nothing while an attempt runs; the server (`local`, or the remote
    /// one) and the player's `name` checked, with a box for what is wrong
    /// (`inDialog`: over the dialog); then the socket opens for a new
    /// attempt. Returns whether it opened.
    bool open_attempt(const char* caller, bool local, const QString& name, bool inDialog);
    void begin_attempt(const QString& server, const QString& host);
    /// Follows the attempt's steps through the signals of its TCP socket.
    void follow_attempt_steps();
    /// Moves the running attempt on to `step`, never back.
    void set_attempt_step(AttemptStep step);
    /// A socket error of the running attempt: the first says what failed.
    void on_attempt_error(QAbstractSocket::SocketError error, const QString& reason);
    /// Says the running attempt's failure once every report of it came in.
    void queue_attempt_failed();
    void on_attempt_failed();
    /// Gives up an attempt that did not reach the welcome in time.
    void on_login_unanswered();
    /// The attempt was welcomed, refused, given up or failed: its timer stops,
    /// the play field's hint about it goes, and the dialog is free for the
    /// next one.
    void end_attempt();
    /// Shows `attemptStep`, and so whether an attempt runs and to which
    /// server: always in the dialog, on the play field while
    /// `attemptOnField`. The one place either learns of the attempt.
    void show_attempt();
    /// The play field shows the running attempt's step from now on, as
    /// it advances, until it ends; nothing while none runs.
    void show_attempt_on_field();
    /// Tells why a login failed, in a box over the dialog or else the window.
    void show_login_box(const texts::Box& box);
};

}  // namespace kestrun::v5
