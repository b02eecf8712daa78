/*
 * Runs the connection dialog's two pages on one stacked panel: a form page with user, group,
 * password and server, and a waiting page with copy buttons. ini builds every widget, so all other
 * methods need it to have run first. OK checks the password length and hands the attempt to the
 * game window, which reads the form back through the ConnData getters. A close by the player
 * disconnects the game window, while close_programmatic sets a flag that keeps the connection.
 * Closing always deletes the dialog, and the destructor fires listener_destroyed.
 */
#include "kestrun/v5/DialogConnection.h"

#include "kestrun/v5/GameConfig.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/NameBounds.h"
#include "kestrun/v5/NameValidator.h"
#include "kestrun/v5/Window.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GButtonGroup.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/qt/dialogs/GMessageBox.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/str/xprint.h"

#include <QLayout>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace kestrun::v5 {

using vx::qt::GButton;
using vx::qt::GLabel;
using vx::qt::GLineEdit;
using vx::qt::GPanel;
using vx::str::qprintF;

namespace {

/// A word of the waiting page longer than this many characters (a name or a
/// password at its bound) may break anywhere.
constexpr int wordKeptWhole = 16;

/// `text` with a chance to break a line after each character of a long
/// word, so that a wrapping label fits it to its width. The chance is a
/// zero-width space, which shows nothing.
QString with_break_chances(const QString& text) {
    // With wordKeptWhole at 16 the pattern is "\S{17,}", a run of 17 or more non-space characters;
    // shorter words are copied unchanged. Being static, it is compiled only once.
    static const QRegularExpression longWord(qprintF("\\S{$,}", wordKeptWhole + 1));
    QString out;
    qsizetype done = 0;
    QRegularExpressionMatchIterator words = longWord.globalMatch(text);
    while (words.hasNext()) {
        const QRegularExpressionMatch word = words.next();
        // Copies the text between the previous long word and this one as it is.
        out += QStringView(text).mid(done, word.capturedStart() - done);
        // Grapheme boundaries keep a combined character or a surrogate pair from being split by a
        // break chance.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word.capturedView());
        qsizetype from = 0;
        // toNextBoundary returns -1 at the end of the word, which stops the loop. Each piece up to
        // the next boundary is followed by a zero-width space.
        for (qsizetype to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
            out += word.capturedView().mid(from, to - from);
            out += QChar(0x200B);
            from = to;
        }
        // Drops the space after the word's last character: a 17-character word ends up with 16
        // break chances, one between each pair of characters.
        out.chop(1);
        done = word.capturedEnd();
    }
    // The tail after the last long word, or the whole text when no word matched.
    out += QStringView(text).mid(done);
    return out;
}

/// One form row: a label of fixed minimum width, then the row's widgets.
GPanel* gen_row(GPanel* parent, const char* label) {
    GPanel* row = parent->gen_pan_horz();
    // The common minimum label width lines up the fields of all rows.
    row->gen<GLabel>(label)->setMinimumWidth(80);
    return row;
}

}  // namespace

DialogConnection::DialogConnection(vx::qt::GMainWindow* window)
    : vx::qt::GDialog(window, Qt::WindowFlags()), window(window) {
    if (window == nullptr) {
        vx::nullPointerHandling("v5/DialogConnection", __LINE__, QStringLiteral("parent == NULL"));
    }
}

DialogConnection::~DialogConnection() {
    vx::pp("DialogConnection::~DialogConnection");
    // Listeners hear of the end while the dialog's members still exist.
    listener_destroyed.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
}

Window* DialogConnection::game_window() const {
    // Null both when the guarded pointer has been cleared and when the window is not a Window.
    return qobject_cast<Window*>(window.data());
}

void DialogConnection::disconnect_window() {
    if (Window* game = game_window()) {
        game->disconnect();
    }
}

void DialogConnection::ini() {
    setWindowTitle(QStringLiteral("Connection"));
    // Every close, by the player or by program, deletes the dialog. Pointers to it kept elsewhere
    // are told by listener_destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    GPanel* main = gen_main_panel(vx::qt::GLAYOUT::VBOX);

    panStacked = main->gen_pan_stacked();
    panForm = panStacked->gen_pan_vert();
    panFields = panForm->gen_pan_vert();

    editUser = gen_row(panFields, "User")->gen<GLineEdit>(QString());
    editUser->setPlaceholderText(QStringLiteral("user name"));
    editUser->setToolTip(
        qprintF("User name: at most $ characters, letters and digits\nof one script, and '_', '-', ''' or '.'",
                namePartMax));
    // The validator has the edit as parent and goes with it.
    editUser->setValidator(new NameValidator(editUser));
    editGroup = gen_row(panFields, "Group")->gen<GLineEdit>(QString());
    editGroup->setToolTip(
        qprintF("Group name: at most $ characters, letters and digits\nof one script, and '_', '-', ''' or '.'",
                namePartMax));
    editGroup->setValidator(new NameValidator(editGroup));
    editPassword = gen_row(panFields, "Password")->gen<GLineEdit>(QString());
    editPassword->setEchoMode(QLineEdit::Password);

    GPanel* server = gen_row(panFields, "Server");
    radioLocal = server->gen<vx::qt::GRadioButton>("localhost");
    // get_host reads the chosen server from the radio's object name, not from its label.
    radioLocal->setObjectName(QStringLiteral("localhost"));
    // The remote server the game window names, shown as it was named.
    const Window* game = game_window();
    // Without a game window the configured remote server is offered.
    const QString remote = game != nullptr ? game->remote.shown : config::remote_server().shown;
    // A '&' in a text that names no server is shown, not a shortcut.
    radioRemote = server->gen<vx::qt::GRadioButton>(QString(remote).replace(u'&', QStringLiteral("&&")));
    // The object name keeps the server's text as it is, with single '&' characters, while the
    // label shows them doubled.
    radioRemote->setObjectName(remote);
    buttonGroup = new vx::qt::GButtonGroup(this, {radioLocal, radioRemote});
    // Local is checked at first, so get_url_type gives LOCAL until the player picks the remote
    // server.
    radioLocal->setChecked(true);

    labelAttempt = panForm->gen<GLabel>(QString());
    labelAttempt->setWordWrap(true);
    labelAttempt->setVisible(false);
    GPanel* formButtons = panForm->gen_pan_horz();
    buttonOk = formButtons->gen<GButton>("OK");
    buttonOk->setDefault(true);
    buttonOk->listener_clicked = [this] { on_ok(); };
    buttonCancel = formButtons->gen<GButton>("Cancel");
    buttonCancel->listener_clicked = [this] {
        vx::pp("cancel, close");
        close();
    };
    formButtons->gen_spacer_horz();

    panWaiting = panStacked->gen_pan_vert();
    labelWaiting = panWaiting->gen<GLabel>(QString());
    labelWaiting->setWordWrap(true);
    labelWaiting->setFocusPolicy(Qt::TabFocus);
    GPanel* waitingButtons = panWaiting->gen_pan_horz();
    buttonStopWaiting = waitingButtons->gen<GButton>("Stop waiting");
    buttonStopWaiting->listener_clicked = [this] {
        vx::pp("ok, close");
        disconnect_window();
        close();
    };
    for (GButton* givesUp : {buttonCancel, buttonStopWaiting}) {
        givesUp->setFocusPolicy(Qt::NoFocus);
        givesUp->setAutoDefault(false);
    }
    buttonCopyPassword = waitingButtons->gen<GButton>("Copy password");
    buttonCopyPassword->listener_clicked = [this] {
        vx::pp("password copied");
        vx::qt::copy_to_clipboard(get_password());
    };
    buttonCopyAll = waitingButtons->gen<GButton>("Copy all");
    buttonCopyAll->listener_clicked = [this] {
        vx::pp("all connections copied");
        vx::qt::copy_to_clipboard(
            qprintF("$,$,$,$\nChange username!", get_host(), get_user(), get_group(), get_password()));
    };
    for (GButton* copies : {buttonCopyPassword, buttonCopyAll}) {
        copies->setAutoDefault(false);
    }
    waitingButtons->gen_spacer_horz();
}

void DialogConnection::on_ok() {
    vx::pp("ok - try connect");
    Window* game = game_window();
    if (game == nullptr) {
        return;
    }
    // The length is checked only when the game window asks for it; QString::size counts UTF-16
    // code units, not characters.
    if (game->flagCheckPasswordLength && editPassword->text().size() < passwordMin) {
        vx::pp_error("password toooooo short");
        // The password field has the focus again once the box is answered.
        editPassword->setFocus(Qt::OtherFocusReason);
        auto* box = vx::qt::GMessageBox::show_error(this, QStringLiteral("Password too short"),
                                                    qprintF("The password needs at least $ characters.", passwordMin));
        // The box deletes itself when answered. No attempt is started, and OK can be pressed
        // again.
        box->setAttribute(Qt::WA_DeleteOnClose);
        return;
    }
    game->try_connect();
}

void DialogConnection::open_waiting_page(const QStringList& ahead) {
    vx::pp("DialogConnection::open_waiting_page");
    show_waiting_text(ahead);
    // The text is set before the page switch and the fit, so the size is measured with the new
    // text.
    panStacked->show_stacked_widget(panWaiting);
    labelWaiting->setFocus(Qt::OtherFocusReason);
    fit_to_window();
}

void DialogConnection::refresh_waiting_page(const QStringList& ahead) {
    vx::pp("DialogConnection::refresh_waiting_page");
    show_waiting_text(ahead);
    fit_to_window();
}

void DialogConnection::show_waiting_text(const QStringList& ahead) {
    // An empty list gives the invitation with host, user, group and password for a friend;
    // otherwise the text names the members waiting ahead.
    const QString text = ahead.isEmpty() ? texts::waiting_page(get_user(), get_host(), get_group(), get_password())
                                         : texts::waiting_behind_page(get_user(), ahead);
    labelWaiting->setText(with_break_chances(text));
}

void DialogConnection::show_attempt(const QString& text) {
    const bool running = !text.isEmpty();
    labelAttempt->setText(text);
    labelAttempt->setVisible(running);
    // The fields and OK stay disabled while the attempt text is shown, so a second OK cannot start
    // another attempt.
    panFields->setEnabled(!running);
    buttonOk->setEnabled(!running);
    // The form free again waits for the next OK. The focus is given to the
    // dialog while a failure's box may still be over it: the dialog has it
    // back once the box is closed.
    if (!running && panStacked->current_stacked_widget() == panForm) {
        editUser->setFocus(Qt::OtherFocusReason);
    }
}

void DialogConnection::fit_to_window() {
    if (window) {
        // The width the window decoration adds to the dialog. With a dialog frame 820 wide around
        // 800 and a game window frame 800 wide, the limit is 780, and it is never below the
        // minimum width.
        const int frame = frameGeometry().width() - width();
        setMaximumWidth(std::max(minimumWidth(), window->frameGeometry().width() - frame));
    }
    // The wrapped page's height follows the width it gets.
    const int fitted = std::min(sizeHint().width(), maximumWidth());
    // Wrapping labels report their height for a given width, so the height is taken for the width
    // actually used.
    resize(fitted, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(fitted) : sizeHint().height());
}

void DialogConnection::close_programmatic() {
    vx::pp("DialogConnection::close - PROGRAMMATICAL");
    // The flag is set before close, so closeEvent does not disconnect.
    flagClosedByProgram = true;
    close();
}

void DialogConnection::reject() {
    vx::pp("DialogConnection::reject");
    disconnect_window();
    // QDialog::reject would only hide; closing deletes the dialog.
    close();
}

void DialogConnection::closeEvent(QCloseEvent* event) {
    vx::pp("close() or X button");
    // Every close not started by close_programmatic disconnects the game window.
    if (!flagClosedByProgram) {
        disconnect_window();
    }
    // Accepting lets the close go on, and WA_DeleteOnClose then deletes the dialog.
    event->accept();
}

QString DialogConnection::get_user() const {
    return editUser->text();
}

QString DialogConnection::get_group() const {
    return editGroup->text();
}

QString DialogConnection::get_password() const {
    return editPassword->text();
}

QString DialogConnection::get_host() const {
    // NO_TYPE, with no radio checked, also gives "localhost".
    return get_url_type() == TYPE_URL::REMOTE ? radioRemote->objectName() : QStringLiteral("localhost");
}

QString DialogConnection::get_full_group_user() const {
    return get_group() + u':' + get_user();
}

int DialogConnection::get_url_type() const {
    if (radioLocal->isChecked()) {
        return TYPE_URL::LOCAL;
    }
    if (radioRemote->isChecked()) {
        return TYPE_URL::REMOTE;
    }
    vx::pp_error("DialogConnection::get_url_type - nothing checked");
    // Reached only when neither radio is checked.
    return TYPE_URL::NO_TYPE;
}

}  // namespace kestrun::v5
