#pragma once
// The fourth game window: the version-4 play field with the login and chat
// panel under it, a row with both players' names and points and a row of
// buttons. Every local action becomes a play message that the window
// applies to its own field and then sends to the group; every play message
// from the opponent is applied as a remote command.
//
// The class's code is split in two: Window.cpp (construction, content,
// bindings, menus, hot keys) and WindowNetPlay.cpp (connection, messages
// in and out, play actions, players).

#include "kestrun/v4/Player.h"
#include "vx/math/orient2d.h"
#include "vx/net/GWebSocket.h"
#include "vx/qt/GMainWindow.h"

#include <QColor>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPointF>
#include <QString>

namespace vx::net {
class GMessage;
class GPlay;
}  // namespace vx::net

namespace vx::qt {
class GButton;
class GButtonGroup;
class GLabel;
class GLineEdit;
class GListView;
class GPanel;
class GRadioButton;
}  // namespace vx::qt

namespace kestrun::v4 {

class PlayField;

class Window : public vx::qt::GMainWindow {
    Q_OBJECT

public:
    Window();
    ~Window() override;

    void setup() override;
    void setup_base_hotkeys() override;
    void ini() override;
    void on_change_theme(unsigned int theme) override;

    void setup_pan_control();
    void on_delay_refresh_set();
    void on_time_devider_speed_set();
    /// Builds the key payload a touch swipe stands for; it is only logged.
    void on_touch_delta(const QPointF& delta);

    // Connection, messages and play actions (WindowNetPlay.cpp).
    void try_connect();
    void on_connected();
    void on_disconnected();
    bool is_connected() const;
    void on_object(const QJsonObject& object);
    void on_XMessage(const vx::net::GMessage& message);
    void send_message(const QString& text);
    void send_key_event(const QKeyEvent* event);
    void send_key_event(const QKeyEvent& event);
    void on_start_stop();
    void on_out_of_field(vx::math::ORIENT2D::Type side);
    void update_player_info();

    /// "group:name", taken from the login field when connected.
    QString user;
    vx::qt::GListView* listChat = nullptr;
    vx::qt::GLineEdit* editChat = nullptr;
    vx::qt::GLineEdit* editLogin = nullptr;
    /// The password lives only in this field: never stored, never logged.
    vx::qt::GLineEdit* editPassword = nullptr;
    vx::qt::GButton* buttonConnect = nullptr;
    vx::qt::GButton* buttonSend = nullptr;
    vx::net::GWebSocket webSocket;
    PlayField* playField = nullptr;
    /// 0 no server, 1 local, 2 remote; the window attribute "typeURL".
    int typeURL = 0;
    QString urlLocal;
    QString urlRemote;
    vx::qt::GButton* buttonSwap = nullptr;
    vx::qt::GButton* buttonStart = nullptr;
    vx::qt::GRadioButton* radioLocal = nullptr;
    vx::qt::GRadioButton* radioRemote = nullptr;
    vx::qt::GButtonGroup* buttonGroup = nullptr;
    vx::qt::GPanel* panControl = nullptr;
    /// Background of the focus field while the window is active.
    QColor colorIndicator{Qt::green};
    Player me;
    Player opponent;
    vx::qt::GPanel* panPlayers = nullptr;
    vx::qt::GLabel* labelLeft = nullptr;
    vx::qt::GLineEdit* editPointsLeft = nullptr;
    vx::qt::GLabel* labelRight = nullptr;
    vx::qt::GLineEdit* editPointsRight = nullptr;
    vx::qt::GLabel* labelFps = nullptr;
    /// Shows "focus" while the window is the active one, else "no focus".
    vx::qt::GLineEdit* editFocus = nullptr;

private:
    void gen_player_row();
    void gen_button_row();
    void bind_socket();
    void bind_play_field();
    void on_server_toggled(const QString& name, bool checked);
    void on_connect_clicked();
    void on_swap();
    void on_side_changed(vx::math::ORIENT2D::Type side);
    /// A play message of ours to the group, for the game "brelk".
    vx::net::GPlay new_play() const;
    /// Applies a play action to the own field, then sends it when connected.
    void apply_and_send(const vx::net::GPlay& play);
    /// The field saw the ball leave where it must report it.
    void on_ball_out_local(vx::math::ORIENT2D::Type side);
    void on_paddle_moved(const vx::net::GPlay& paddle);
    /// A travel time chosen in the menu: applied here, sent when connected.
    void set_travel_time(unsigned int ms);
    /// Only the current opponent may steer this field.
    bool is_from_opponent(const vx::net::GPlay& play) const;
    /// Takes the other user of a "welcome" or the sender of a "join" as the
    /// opponent on the side opposite ours.
    void set_opponent(const QString& name);
};

}  // namespace kestrun::v4
