#pragma once
// What the first three game windows share: a play field above a log panel,
// a buttons row, and a hideable control panel that logs in to the
// chat-and-play server and chats. Play messages from the server are only
// logged. A version supplies its field, its play buttons and the two values
// the pop-up menus set; the few texts that changed between versions follow
// the version number.
#include "vx/net/GWebSocket.h"
#include "vx/qt/GMainWindow.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPointF>
#include <QString>

#include <functional>

#include <cstdint>

namespace vx::qt {
class GTimer;
class GButton;
class GButtonGroup;
class GLineEdit;
class GListView;
class GPanel;
class GRadioButton;
}  // namespace vx::qt

namespace kestrun::v1 {

class ChatWindow : public vx::qt::GMainWindow {
    Q_OBJECT
public:
    enum TYPE_URL : std::int32_t {
        NO_TYPE = 0,
        LOCAL = 1,
        REMOTE = 2,
    };

    /// `version` is 1, 2 or 3.
    explicit ChatWindow(int version);
    ~ChatWindow() override;

    void ini() override;
    void setup_pan_control();

    void on_delay_refresh_set();
    void on_time_devider_speed_set();

    void try_connect();
    void on_connected();
    void on_disconnected();
    void send_message(const QString& text);
    void on_object(const QJsonObject& obj);
    void on_touch_delta(const QPointF& delta);
    void on_key_pressed(const QKeyEvent* ev);

    vx::qt::GListView* listChat = nullptr;
    vx::qt::GLineEdit* editChat = nullptr;
    vx::qt::GLineEdit* editLogin = nullptr;
    vx::qt::GLineEdit* editPassword = nullptr;
    vx::qt::GButton* buttonConnect = nullptr;
    vx::qt::GButton* buttonSend = nullptr;
    vx::net::GWebSocket webSocket;
    std::int32_t typeURL = NO_TYPE;
    QString urlLocal;
    QString urlRemote;
    /// The login text taken when the socket connected.
    QString user;
    vx::qt::GRadioButton* radioLocal = nullptr;
    vx::qt::GRadioButton* radioRemote = nullptr;
    vx::qt::GButtonGroup* buttonGroup = nullptr;
    vx::qt::GPanel* panelControl = nullptr;

protected:
    /// Builds the play field in its panel.
    virtual void gen_play_field(vx::qt::GPanel* panel) = 0;
    /// The field's frames-per-second listener.
    virtual vx::Listener<unsigned int>& fps_listener() = 0;
    /// The buttons between the full-screen button and the menu buttons.
    virtual void gen_play_buttons(vx::qt::GPanel* buttons) = 0;
    /// Rows the version adds between the control panel and the buttons.
    virtual void gen_extra_rows(vx::qt::GPanel* mainPanel);
    virtual vx::qt::GTimer& frame_timer() = 0;
    virtual unsigned int travel_ms() const = 0;
    virtual void set_travel_ms(unsigned int ms) = 0;

    const int version;

private:
    const char* fatal_file() const;
    void on_server_toggled(QAbstractButton* button, bool checked);
    void on_connect_clicked();
    void send_text_if_any(const QString& text);
};

}  // namespace kestrun::v1
