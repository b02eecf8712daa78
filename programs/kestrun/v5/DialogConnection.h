#pragma once
// The modal connection dialog: a form page for user, group, password and
// server, and a waiting page that tells a friend how to join. Closing it as
// the player (Cancel, Escape, the frame's close button, "Stop waiting")
// disconnects; closing it by program (a second player joined, the socket
// went down) keeps the connection. It deletes itself when closed.

#include "kestrun/v5/ConnData.h"
#include "vx/listener/Listener.h"
#include "vx/qt/dialogs/GDialog.h"

#include <QCloseEvent>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace vx::qt {
class GButton;
class GButtonGroup;
class GLabel;
class GLineEdit;
class GMainWindow;
class GPanel;
class GRadioButton;
}  // namespace vx::qt

namespace kestrun::v5 {

class Window;

class DialogConnection : public vx::qt::GDialog, public ConnData {
    Q_OBJECT

public:
    /// OK refuses a shorter password, unless the game window takes any.
    static constexpr int passwordMin = 3;

    /// `window` must be the game window; null is fatal.
    explicit DialogConnection(vx::qt::GMainWindow* window);
    ~DialogConnection() override;

    void ini() override;
    /// Shows the waiting page: for a friend to join, or, with the members
    /// `ahead` of this one (GroupRoster::ahead_of), where it waits behind
    /// the match of the first two. The focus goes to the page's text, where
    /// no key does anything: the page may open by itself over the game.
    void open_waiting_page(const QStringList& ahead = QStringList());
    /// The open waiting page's text follows the group; the focus stays
    /// where the player put it.
    void refresh_waiting_page(const QStringList& ahead);
    /// While an attempt to connect runs, the form says so in `text`, and its
    /// fields and OK wait; an empty text (no attempt runs) frees them, with
    /// the focus in the first field, ready for the next OK.
    void show_attempt(const QString& text);
    /// Closes without disconnecting.
    void close_programmatic();
    void reject() override;

    QString get_user() const override;
    QString get_group() const override;
    QString get_password() const override;
    QString get_host() const override;
    QString get_full_group_user() const override;
    int get_url_type() const override;

    /// Fired at once from the destructor.
    vx::Listener<vx::NO_PAYLOAD> listener_destroyed;
    bool flagClosedByProgram = false;

    /// Guarded: a window that goes first leaves the dialog without one.
    QPointer<vx::qt::GMainWindow> window;
    vx::qt::GPanel* panStacked = nullptr;
    vx::qt::GPanel* panForm = nullptr;
    vx::qt::GPanel* panWaiting = nullptr;
    /// The form's rows: user, group, password and server.
    vx::qt::GPanel* panFields = nullptr;
    /// Below the rows: the running attempt, hidden while none runs.
    vx::qt::GLabel* labelAttempt = nullptr;
    /// The default button: Return in the form presses it.
    vx::qt::GButton* buttonOk = nullptr;
    /// "Cancel" and "Stop waiting" give the connection up: they take a click,
    /// never the focus, so that no Space or Return meant for the game
    /// presses them; Escape is the keyboard's way out.
    vx::qt::GButton* buttonCancel = nullptr;
    vx::qt::GButton* buttonStopWaiting = nullptr;
    /// The copy buttons take a click, or Space once Tab reached them; never
    /// Return, which is no key of theirs.
    vx::qt::GButton* buttonCopyPassword = nullptr;
    vx::qt::GButton* buttonCopyAll = nullptr;
    vx::qt::GLineEdit* editUser = nullptr;
    vx::qt::GLineEdit* editGroup = nullptr;
    vx::qt::GLineEdit* editPassword = nullptr;
    vx::qt::GRadioButton* radioLocal = nullptr;
    vx::qt::GRadioButton* radioRemote = nullptr;
    /// The waiting page's text, where its focus rests as it opens.
    vx::qt::GLabel* labelWaiting = nullptr;
    vx::qt::GButtonGroup* buttonGroup = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// The game window, or null once it is gone.
    Window* game_window() const;
    void disconnect_window();
    void on_ok();
    void show_waiting_text(const QStringList& ahead);
    /// Keeps the dialog within the game window's width, as high as its
    /// wrapped text needs.
    void fit_to_window();
};

}  // namespace kestrun::v5
