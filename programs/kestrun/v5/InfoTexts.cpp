/*
 * Builds the strings and titled boxes the game window shows the player, most by filling a fixed
 * template through qprintF, whose $ marks take the arguments in order. Names pass through
 * shown_name before they appear, and members of the own group are shown quoted and without their
 * group. The two waiting-behind pages share one helper that describes the running match and the
 * queue, so the dialog and the invitation say the same. Attempt steps have two wordings: a coarse
 * play-field hint, and a lowercase step phrase used by both the running line and the No answer
 * box.
 */
#include "kestrun/v5/InfoTexts.h"

#include "kestrun/v5/NameBounds.h"
#include "vx/str/xprint.h"

#include <QStringList>

#include <algorithm>

namespace kestrun::v5::texts {

using vx::str::qprintF;

namespace {

/// A member of the own group as the pages name it: without its group, quoted.
QString quoted_member(const QString& member) {
    // indexOf gives -1 when there is no colon, so mid(0) keeps the whole name; "red:carol" becomes
    // 'carol'.
    return u'\'' + shown_name(member.mid(member.indexOf(u':') + 1)) + u'\'';
}

/// The waiting pages name this many of those who wait before a member, and
/// count the rest: a long queue costs the page a line, not a name each.
constexpr qsizetype waitingNamedMax = 3;

/// "'carol' waits", "'carol' and 'dave' wait", or the first few and how
/// many more wait.
QString waiting_members(const QStringList& waiting) {
    // At most three are named: with five waiting, named is 3 and two are left to count. The only
    // caller passes a non-empty list, so names has a last entry to take.
    const qsizetype named = std::min(waiting.size(), waitingNamedMax);
    QStringList names;
    for (qsizetype i = 0; i < named; ++i) {
        names << quoted_member(waiting.at(i));
    }
    // With five waiting, names holds three, the taken one goes back in and last becomes "2 more",
    // giving "'a', 'b', 'c' and 2 more wait".
    QString last = names.takeLast();
    if (waiting.size() > named) {
        names << last;
        last = qprintF("$ more", waiting.size() - named);
    }
    // With one waiting, names is empty after the take, so the singular verb follows; two give "'a'
    // and 'b' wait".
    if (names.isEmpty()) {
        return last + QStringLiteral(" waits");
    }
    return qprintF("$ and $ wait", names.join(QStringLiteral(", ")), last);
}

/// Where a member stands that waits behind the match of the first two of
/// `ahead`, the rest of which wait before it.
QString place_behind_match(const QStringList& ahead) {
    // value() returns an empty string past the end, where at() would not be allowed.
    const QString playing = qprintF("$ and $ are playing each other in your group.\n", quoted_member(ahead.value(0)),
                                    quoted_member(ahead.value(1)));
    // Two entries mean nobody waits before this member, so it plays as soon as either player
    // leaves.
    if (ahead.size() <= 2) {
        return playing + QStringLiteral("You play when one of them leaves.");
    }
    // The entries from index 2 on are the queue before this member.
    return playing + qprintF("$ before you.\nEach time a player leaves, the first who waits plays.",
                             waiting_members(ahead.mid(2)));
}

}  // namespace

QString invitation(const Player& me) {
    // The three marks take the pure name, the full name and the group; the example login pairs the
    // player's own group with the fixed name Velmo.
    return qprintF("Hello '$'  !\nYou are online as '$'\n \nWaiting for another player to join.\n\n"
                   "Tell your friend to log in using the format 'group:name'.\n\n"
                   "For example:\nIf your friend chooses the name 'Velmo',\nthe login would be: '$:Velmo'\n\n"
                   "Invite somebody to be online or press\ndisconnect button\n\n"
                   "If disconnected you can control both paddles\n-Left side with arrow keys\n"
                   "-Right side with Ctrl + arrow keys",
                   shown_name(me.get_pure_name()), shown_name(me.name), shown_name(me.get_group_name()));
}

QString offline_hint(bool touchDevice) {
    // The touch variant leaves out the keyboard lines, the speed keys and the Space Bar prompt.
    const QString body = touchDevice
                             ? QStringLiteral("Single Player Mode\n\nLeft paddle:\n- Touch and drag on the left side\n\n"
                                              "Right paddle:\n- Touch and drag on the right side\n")
                             : QStringLiteral("Single Player Mode\n\nLeft paddle:\n- Arrow Up / Arrow Down\n"
                                              "- Mouse drag on left field\n\nRight paddle:\n"
                                              "- Ctrl + Arrow Up / Arrow Down\n- Mouse drag on right field\n\n"
                                              "Speed:\n- Ctrl+1, ..., Ctrl+9\nPress [Space Bar] to start");
    // Both variants end with this question, after a blank line.
    return body + QStringLiteral("\n\nSee this massage after loading game again ?");
}

QString sides_hint() {
    return QStringLiteral("waiting for the opponent's side\u2026");
}

QString attempt_hint(AttemptStep step) {
    // None breaks out to the empty return below. Connecting and Securing share one hint, so the
    // play field keeps its wording through the TLS handshake.
    switch (step) {
    case AttemptStep::None:
        break;
    case AttemptStep::Connecting:
    case AttemptStep::Securing:
        return QStringLiteral("Connecting to the server\u2026");
    case AttemptStep::LoggingIn:
        return QStringLiteral("Logging in to the server\u2026");
    }
    return QString();
}

QString server_silent() {
    return QStringLiteral("the server stopped answering\u2026");
}

QString server_closed() {
    return QStringLiteral("the server closed the connection\u2026");
}

QString attempt_running(AttemptStep step, const QString& server) {
    // Reuses the step phrase so this line and the No answer box name a step alike. The empty
    // phrase for None is returned as is, which also keeps what[0] from indexing an empty string.
    QString what = attempt_step(step);
    if (what.isEmpty()) {
        return what;
    }
    // Only the first letter is raised: "securing the connection" becomes "Securing the connection
    // to " followed by the server and an ellipsis.
    what[0] = what[0].toUpper();
    return qprintF("$ to $\u2026", what, server);
}

QString attempt_step(AttemptStep step) {
    switch (step) {
    case AttemptStep::None:
        break;
    case AttemptStep::Connecting:
        return QStringLiteral("connecting");
    case AttemptStep::Securing:
        return QStringLiteral("securing the connection");
    case AttemptStep::LoggingIn:
        return QStringLiteral("logging in");
    }
    return QString();
}

Box no_server(const QString& error) {
    // The given error comes first, then a fixed second line.
    return {QStringLiteral("No server"), error + QStringLiteral("\nNothing is connected.")};
}

Box name_refused(const QString& name, const QString& refusal, bool inDialog) {
    // A name from the dialog can be corrected in place; a name from --user only by restarting or
    // by entering it in the connect dialog.
    const char* whatToDo = inDialog ? "Correct the user or the group, then press OK."
                                    : "Start the game with --user group:name, or press \"connect\" and enter "
                                      "the name there.";
    // The refusal directly follows the quoted name, so it has to read as the rest of that
    // sentence; namePartMax fills in the length limit.
    return {QStringLiteral("Name refused"),
            qprintF("The name '$' $.\nA group and a name each hold at most $ characters: "
                    "letters and digits of one script, and '_', '-', ''' or '.'.\n$",
                    shown_name(name), refusal, namePartMax, whatToDo)};
}

Box login_refused(const QString& server, const QString& name, const QString& reason) {
    return {QStringLiteral("Login refused"),
            qprintF("$ refused the login of '$':\n$\n"
                    "Choose another name or group, or give the name's own password; then try again.",
                    server, shown_name(name), reason)};
}

Box server_unknown(const QString& server) {
    return {QStringLiteral("Server not found"),
            qprintF("The name of the server $ is not known on this machine.\n"
                    "Check how it is written, or give the server's address instead.",
                    server)};
}

Box connection_refused(const QString& server) {
    return {QStringLiteral("Connection refused"),
            qprintF("$ refused the connection: no server runs there, or a firewall refuses it.\n"
                    "Start the server (with --listen for other machines) or open its port, then try again.",
                    server)};
}

Box no_answer(const QString& server, AttemptStep step, const QString& seconds) {
    // Only the Connecting step points to the address and the firewall; any other step suggests the
    // port may not be the chat server's.
    const char* whatToDo = step == AttemptStep::Connecting
                               ? "Check the address, and that no firewall drops the port; then try again."
                               : "Check that it is the chat server's address and port, and that the server "
                                 "runs; then try again.";
    return {QStringLiteral("No answer"),
            qprintF("No answer from $ within $ s while $.\n$", server, seconds, attempt_step(step), whatToDo)};
}

Box certificate_untrusted(const QString& server, const QString& reason) {
    // Qt's reason is quoted verbatim. The remedy it names, KESTRUN_CA_FILE, is read again by
    // tls_configuration before each connection.
    return {QStringLiteral("Certificate not trusted"),
            qprintF("The certificate of $ is not trusted: \"$\".\n"
                    "Set KESTRUN_CA_FILE to a copy of the server's certificate file, then try again.",
                    server, reason)};
}

Box certificate_other_name(const QString& server, const QString& host) {
    // host goes into the suggested --cert-host option, so unlike server it carries no port.
    return {QStringLiteral("Certificate for another name"),
            qprintF("The certificate of $ is made for another name.\n"
                    "Start the server with --cert-host $, copy its new certificate file, then try again.",
                    server, host)};
}

Box connection_closed(const QString& server) {
    return {QStringLiteral("Connection closed"),
            qprintF("$ closed the connection before it welcomed the login.\n"
                    "Try again; if it happens again, the server's log says why.",
                    server)};
}

Box connection_failed(const QString& server, const QString& reason) {
    return {QStringLiteral("Connection failed"),
            qprintF("The connection to $ failed: \"$\".\nCheck the server's address and port, then try again.", server,
                    reason)};
}

QString waiting_page(const QString& user, const QString& host, const QString& group, const QString& password) {
    // user fills two marks, the greeting and the name the friend must not take; the password is
    // shown as given, not through shown_name.
    return qprintF("Hello $!\n\nYou are online.\n\nYour friend can join at:\n$\n\nLogin:\n"
                   "  username: any name ( not '$')\n  group: $\n  password: $\n\n"
                   "This dialog will be closed automatically\nwhen someone joins your group\n\nWaiting...",
                   shown_name(user), host, shown_name(user), shown_name(group), password);
}

QString waiting_behind_page(const QString& user, const QStringList& ahead) {
    // Same frame as the waiting page, but where this member stands replaces the friend's login
    // lines.
    return qprintF("Hello $!\n\nYou are online.\n\n$\n\n"
                   "This dialog will be closed automatically\nwhen your match begins\n\nWaiting...",
                   shown_name(user), place_behind_match(ahead));
}

QString waiting_behind_invitation(const Player& me, const QStringList& ahead) {
    // Keeps the invitation's greeting and the offline paddle lines, but replaces the invite
    // instructions with where this member stands.
    return qprintF("Hello '$'  !\nYou are online as '$'\n \n$\n\n"
                   "If disconnected you can control both paddles\n-Left side with arrow keys\n"
                   "-Right side with Ctrl + arrow keys",
                   shown_name(me.get_pure_name()), shown_name(me.name), place_behind_match(ahead));
}

}  // namespace kestrun::v5::texts
