#pragma once
// The texts the game window shows the player: the invitation while waiting
// for an opponent, the hint about the offline mode, the connection dialog's
// waiting page, the hints on the play field and the boxes that say why an
// attempt to connect failed.

#include "kestrun/v5/Player.h"

#include <QString>
#include <QStringList>

namespace kestrun::v5 {

/// How far an attempt to connect and log in got: the name lookup and the
/// connection, the TLS handshake, then the WebSocket upgrade and the login.
enum class AttemptStep { None, Connecting, Securing, LoggingIn };

}  // namespace kestrun::v5

namespace kestrun::v5::texts {

/// A box's title and text.
struct Box {
    QString title;
    QString text;
};

/// Filled with the player's pure name, full name and group, each as
/// `shown_name` shows it.
QString invitation(const Player& me);
/// The touch variant explains dragging; both end with the question whether
/// to show the hint again.
QString offline_hint(bool touchDevice);
/// The play field's hint while a press waits for the opponent's side.
QString sides_hint();
/// The play field's hint for an attempt at `step`: that the game connects
/// up to the login, that it logs in from there; empty for none.
QString attempt_hint(AttemptStep step);
/// The play field's hint once the server was given up for its silence.
QString server_silent();
/// The play field's hint once the server closed a welcomed connection.
QString server_closed();

/// The connection dialog's line while an attempt runs: the step and the
/// server it goes to.
QString attempt_running(AttemptStep step, const QString& server);
/// The step as the "No answer" box and its log line name it.
QString attempt_step(AttemptStep step);

/// The server the player named is none: `error` says why.
Box no_server(const QString& error);
/// The player's own "group:name" breaks the name rule, as `refusal`
/// (vx::net::name_rule::refusal) says; `inDialog`: the name came from the
/// connection dialog, else from --user.
Box name_refused(const QString& name, const QString& refusal, bool inDialog);
/// `server` refused the login of `name`, for the server's `reason`.
Box login_refused(const QString& server, const QString& name, const QString& reason);
// Why an attempt to `server` (as the player named it, with its port) failed,
// and what to do. A `reason` is Qt's, on one line.
Box server_unknown(const QString& server);
Box connection_refused(const QString& server);
Box no_answer(const QString& server, AttemptStep step, const QString& seconds);
Box certificate_untrusted(const QString& server, const QString& reason);
/// `host`: the server's name or address as the game writes it, without the port.
Box certificate_other_name(const QString& server, const QString& host);
Box connection_closed(const QString& server);
/// Any other failure, in Qt's words.
Box connection_failed(const QString& server, const QString& reason);
/// Tells a friend how to join the waiting player's group; the names as
/// `shown_name` shows them.
QString waiting_page(const QString& user, const QString& host, const QString& group, const QString& password);
/// The waiting page of a member who waits behind a match: `ahead` holds the
/// two members of its group who play each other, then those who wait before
/// it ("group:name" each, shown without the group), as
/// GroupRoster::ahead_of gives them.
QString waiting_behind_page(const QString& user, const QStringList& ahead);
/// The invitation page of a member who waits behind a match, `ahead` as for
/// the waiting page: both say the same of where it stands.
QString waiting_behind_invitation(const Player& me, const QStringList& ahead);

}  // namespace kestrun::v5::texts
