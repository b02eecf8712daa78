/*
 * Turns incoming frames, heard activity, timer ticks and connection ends into Acts. These are log
 * lines, sends, joins, drops, pings and at most one relay, which the caller carries out; no I/O
 * happens here. Roster holds who is logged in, and MemberWatch holds silence timers and claims by
 * a name's owner on a held name. A LOGIN to "+" goes through log_in(): a waiting claim, then
 * weigh(), then a possible owner claim. After that the welcome and joins must fit one frame, the
 * name is bound and joined, and the greetings are queued. CHAT to "#" or "*" from a member is
 * relayed unless it mimics a server greeting. due() settles granted claims, drops silent members
 * and pings.
 */
#include "chatserver/ServerCore.h"

#include "chatserver/MemberName.h"

#include <QJsonDocument>

#include <algorithm>

namespace vx::test {

using member_name::quoted;

namespace {

// Subtypes only the server itself may send.
bool is_greeting(const QString& subType) {
    return subType == QLatin1String("welcome") || subType == QLatin1String("join") || subType == QLatin1String("bye");
}

bool is_passed_on(const QString& to) { return to == QLatin1String("#") || to == QLatin1String("*"); }

ServerCore::Act act(ServerCore::Act::Kind kind, ConnectionId id, const QString& text = QString()) {
    ServerCore::Act made;
    made.kind = kind;
    made.id = id;
    made.text = text;
    return made;
}

// Log lines carry connection id 0, as they go to no connection.
ServerCore::Act line(const QString& text) { return act(ServerCore::Act::Kind::line, 0, text); }

}  // namespace

ServerCore::ServerCore(const Bounds& bounds) : roster(bounds.roster), watch(bounds.watch) {}

void ServerCore::set_bounds(const Bounds& bounds) {
    roster.set_bounds(bounds.roster);
    watch.set_bounds(bounds.watch);
}

ServerCore::Acts ServerCore::on_frame(ConnectionId id, const QHostAddress& address, const QJsonObject& obj,
                                      qint64 nowMs) {
    Acts acts;
    const QString to = obj.value(QLatin1String("to")).toString();
    // Frames to "+" are accepted from anyone, but only LOGIN produces acts.
    if (to == QLatin1String("+")) {
        if (obj.value(QLatin1String("type")).toString() == QLatin1String("LOGIN")) {
            log_in(acts, id,
                   roster.login(obj.value(QLatin1String("from")).toString(), obj.value(QLatin1String("pw")).toString(),
                                address),
                   nowMs);
        }
        return acts;
    }
    const Roster::Member* member = roster.find(id);
    // Frames from a connection that is not a member, or to any target but "#" and "*", produce no
    // acts.
    if (member == nullptr || !is_passed_on(to)) {
        return acts;
    }
    if (!refuse_greeting(acts, *member, obj, to)) {
        relay(acts, *member, obj, to);
    }
    return acts;
}

void ServerCore::log_in(Acts& acts, ConnectionId id, Login attempt, qint64 nowMs) {
    // Its waiting login is answered for the name it claimed, whatever else
    // it asks meanwhile.
    if (const MemberWatch::Claim* waiting = watch.claim_of(id)) {
        refuse_login(acts, id, attempt,
                     QStringLiteral("this connection's login as %1 waits already").arg(quoted(waiting->login.member)));
        return;
    }
    // weigh() fills attempt.skeletons, which bind() and join() read later.
    const Roster::Verdict verdict = roster.weigh(id, attempt);
    QString refusal = verdict.refusal;
    if (verdict.holder) {
        // Whether the holder is still there, it answers for itself.
        if (verdict.owner && watch.claim(id, *verdict.holder, attempt, nowMs)) {
            ask(acts, *verdict.holder, attempt.member);
            return;
        }
        // While another claim on this holder waits, that is the reason given instead of the plain
        // held refusal.
        if (watch.claimed(*verdict.holder)) {
            refusal = QStringLiteral("another login for %1 waits already, until its connection answers or %2 ms have "
                                     "passed")
                          .arg(quoted(attempt.member), QString::number(watch.get_bounds().reclaimWaitMs));
        }
    }
    QJsonObject welcome;
    if (refusal.isEmpty()) {
        // present lacks the newcomer, which is appended: present {"ann", "bo"} and newcomer "cy"
        // give "ann, bo, cy".
        const QStringList present = roster.names(attempt.group);
        const QString list = (QStringList(present) << attempt.member).join(QLatin1String(", "));
        welcome = greeting(QStringLiteral("welcome"), QStringLiteral("+"), attempt.member, list);
        // The joins differ from one another only in "to": the one to the
        // longest name is the largest.
        const auto widest = std::max_element(present.cbegin(), present.cend(), [](const QString& a, const QString& b) {
            return a.toUtf8().size() < b.toUtf8().size();
        });
        // Checked before bind(), so a login refused for size binds no name.
        if (!fits(welcome) ||
            (widest != present.cend() && !fits(greeting(QStringLiteral("join"), attempt.member, *widest, list)))) {
            refusal = QStringLiteral("the members of %1 would not fit into one frame of %2 bytes")
                          .arg(quoted(attempt.group), QString::number(frameSize));
        }
    }
    if (refusal.isEmpty()) {
        // Binding comes last, so a name is bound or marked used only for a login that is otherwise
        // admitted.
        refusal = roster.bind(attempt);
    }
    if (!refusal.isEmpty()) {
        refuse_login(acts, id, attempt, refusal);
        return;
    }
    roster.join(id, attempt);
    watch.watch(id, nowMs);
    // The joined act comes before the welcome and the joins, in that order.
    acts.acts.append(act(Act::Kind::joined, id));
    send(acts, id, welcome);
    // The join greetings reuse the welcome's list, so every member of the group sees the same
    // list.
    const QString list = welcome.value(QLatin1String("extraData")).toString();
    for (const Roster::Member& other : roster.all()) {
        // Every other member of the newcomer's group gets a join addressed to its own name.
        if (other.id != id && other.group == attempt.group) {
            send(acts, other.id, greeting(QStringLiteral("join"), attempt.member, other.name, list));
        }
    }
}

void ServerCore::refuse_login(Acts& acts, ConnectionId id, const Login& attempt, const QString& refusal) const {
    acts.acts.append(line(QStringLiteral("login of %1 refused: %2").arg(quoted(attempt.member), refusal)));
    // Addressed to the name as it came, unless it is far too long to be one.
    send(acts, id,
         error(member_name::cut(attempt.member, member_name::quotedMax), loginRefused,
               QStringLiteral("login refused: ") + refusal));
}

bool ServerCore::refuse_greeting(Acts& acts, const Roster::Member& sender, const QJsonObject& obj,
                                 const QString& to) const {
    const QString subType = obj.value(QLatin1String("subType")).toString();
    // Anything but a CHAT with a greeting subtype is left for relay().
    if (obj.value(QLatin1String("type")).toString() != QLatin1String("CHAT") || !is_greeting(subType)) {
        return false;
    }
    const QString why = QStringLiteral("CHAT '%1' to '%2' not passed on: \"welcome\", \"join\" and \"bye\" are the "
                                       "server's own")
                            .arg(subType, to);
    acts.acts.append(line(QStringLiteral("%1 from %2").arg(why, quoted(sender.name))));
    send(acts, sender.id, error(sender.name, greetingRefused, why));
    return true;
}

void ServerCore::relay(Acts& acts, const Roster::Member& sender, const QJsonObject& obj, const QString& to) const {
    // "from" is overwritten with the sender's member name, so a client cannot send under another
    // name.
    QJsonObject vouched = obj;
    vouched.insert(QLatin1String("from"), sender.name);
    const QByteArray text = compact(vouched);
    // Split into frames, a text could break inside a character, which a
    // receiver refuses.
    if (static_cast<quint64>(text.size()) > frameSize) {
        acts.acts.append(
            line(QStringLiteral("a message of %1 bytes from %2 to '%3' not passed on: it does not fit into one frame "
                                "of %4 bytes")
                     .arg(QString::number(text.size()), quoted(sender.name), to, QString::number(frameSize))));
        return;
    }
    const bool groupOnly = to == QLatin1String("#");
    // Receivers are fixed now, from the roster as it stands; the relay carries both the text and
    // its byte count.
    Relay relay{sender.name, to, vouched, QString::fromUtf8(text), text.size(), {}};
    for (const Roster::Member& other : roster.all()) {
        if (Roster::receives(other, sender, groupOnly)) {
            relay.receivers.append(other.id);
        }
    }
    acts.relay = std::move(relay);
}

ServerCore::Acts ServerCore::heard(ConnectionId id, qint64 nowMs) {
    Acts acts;
    // A claim is answered here when its holder was heard from; the claimant is refused as held.
    if (const std::optional<MemberWatch::Claim> answered = watch.heard(id, nowMs)) {
        refuse_login(acts, answered->claimant, answered->login, Roster::held_refusal(answered->login.member));
    }
    return acts;
}

ServerCore::Acts ServerCore::due(qint64 nowMs) {
    Acts acts;
    const MemberWatch::Due due = watch.due(nowMs);
    const MemberWatch::Bounds& limits = watch.get_bounds();
    // For each granted claim the holder is dropped if still present and not leaving. It is then
    // removed in any case, and the claimant's login is weighed again from the start.
    for (const MemberWatch::Claim& claim : due.granted) {
        const Roster::Member* holder = roster.find(claim.holder);
        if (holder != nullptr && !holder->leaving) {
            drop(acts, claim.holder, Act::Why::reclaim,
                 QStringLiteral("nothing came from it within %1 ms of a login with its password")
                     .arg(limits.reclaimWaitMs));
        }
        // Its group hears of it before of the one that takes its place.
        say_bye(acts, claim.holder);
        log_in(acts, claim.claimant, claim.login, nowMs);
    }
    for (const ConnectionId id : due.silent) {
        const Roster::Member* member = roster.find(id);
        // Members already leaving are not dropped a second time.
        if (member != nullptr && !member->leaving) {
            drop(acts, id, Act::Why::silence, QStringLiteral("nothing came from it for %1 ms").arg(limits.silentMaxMs));
        }
    }
    for (const ConnectionId id : due.ping) {
        // Only pings to current members go out; ask() also records a ping act.
        if (const Roster::Member* member = roster.find(id)) {
            ask(acts, id, member->name);
        }
    }
    return acts;
}

void ServerCore::drop(Acts& acts, ConnectionId id, Act::Why why, const QString& reason) {
    // The name is read before say_bye() removes the member; afterwards name_of() would give an
    // empty name.
    Act dropped = act(Act::Kind::drop, id, QStringLiteral("%1 dropped: %2").arg(quoted(name_of(id)), reason));
    dropped.why = why;
    acts.acts.append(dropped);
    watch.forget(id);
    say_bye(acts, id);
}

void ServerCore::set_leaving(ConnectionId id) {
    // The roster keeps the member, with its name still taken, until leave() or a drop removes it.
    watch.forget(id);
    roster.set_leaving(id);
}

ServerCore::Acts ServerCore::leave(ConnectionId id, qint64 nowMs) {
    // Read before forget(id), so a login that waited on this connection is settled now by due(),
    // with its acts appended here.
    const bool claimed = watch.claimed(id);
    watch.forget(id);
    Acts acts;
    say_bye(acts, id);
    if (claimed) {
        acts.acts.append(due(nowMs).acts);
    }
    return acts;
}

void ServerCore::say_bye(Acts& acts, ConnectionId id) {
    const std::optional<Roster::Member> gone = roster.leave(id);
    if (!gone) {
        return;
    }
    // The list is built after removal, so it no longer names the member who left.
    const QString list = roster.names(gone->group).join(QLatin1String(", "));
    for (const Roster::Member& other : roster.all()) {
        if (other.group == gone->group) {
            send(acts, other.id, greeting(QStringLiteral("bye"), gone->name, other.name, list));
        }
    }
}

ServerCore::Acts ServerCore::ping_all() const {
    Acts acts;
    for (const Roster::Member& member : roster.all()) {
        ping(acts, member.id, member.name);
    }
    return acts;
}

void ServerCore::ping(Acts& acts, ConnectionId id, const QString& member) const {
    // Pings come from "+" with ident 0, addressed to the member's name.
    send(acts, id, QJsonObject{{"type", "PING"}, {"subType", ""}, {"from", "+"}, {"to", member}, {"ident", 0}});
}

void ServerCore::ask(Acts& acts, ConnectionId id, const QString& member) const {
    ping(acts, id, member);
    // ping_all() sends pings without ping acts; ask() adds one.
    acts.acts.append(act(Act::Kind::ping, id));
}

int ServerCore::receiver_count(ConnectionId id, const QString& to) const {
    const Roster::Member* member = roster.find(id);
    // A frame that is not relayed, or comes from a non-member, counts as one receiver.
    return member != nullptr && is_passed_on(to) ? roster.receiver_count(*member, to == QLatin1String("#")) : 1;
}

QString ServerCore::name_of(ConnectionId id) const {
    const Roster::Member* member = roster.find(id);
    return member == nullptr ? QString() : member->name;
}

std::optional<ConnectionId> ServerCore::find(const QString& name) const {
    // An empty name is never looked up.
    const Roster::Member* member = name.isEmpty() ? nullptr : roster.find(name);
    return member == nullptr ? std::nullopt : std::optional<ConnectionId>(member->id);
}

void ServerCore::send(Acts& acts, ConnectionId id, const QJsonObject& obj) const {
    const QByteArray text = compact(obj);
    // A frame over frameSize is not sent and becomes a log line instead.
    if (static_cast<quint64>(text.size()) > frameSize) {
        const QString type = obj.value(QLatin1String("type")).toString();
        const QString subType = obj.value(QLatin1String("subType")).toString();
        acts.acts.append(
            line(QStringLiteral("%1 of %2 bytes to %3 not sent: it does not fit into one frame of %4 bytes")
                     .arg(subType.isEmpty() ? type : QStringLiteral("%1 '%2'").arg(type, subType),
                          QString::number(text.size()), quoted(obj.value(QLatin1String("to")).toString()),
                          QString::number(frameSize))));
        return;
    }
    Act sent = act(Act::Kind::send, id, QString::fromUtf8(text));
    sent.object = obj;
    acts.acts.append(sent);
}

bool ServerCore::fits(const QJsonObject& obj) const { return static_cast<quint64>(compact(obj).size()) <= frameSize; }

// Compact JSON is what gets sent, so sizes are measured on it.
QByteArray ServerCore::compact(const QJsonObject& obj) { return QJsonDocument(obj).toJson(QJsonDocument::Compact); }

QJsonObject ServerCore::greeting(const QString& subType, const QString& from, const QString& to,
                                 const QString& extraData) {
    // A client lists a message as "from:text": the joiner and the leaver are
    // named by "from", the welcome names the newcomer and who is there.
    QString text;
    // With to "cy" and extraData "ann, bo, cy", the welcome reads "welcome cy, here now: ann, bo,
    // cy"; "bye" and any other subtype get "has left".
    if (subType == QLatin1String("welcome")) {
        text = QStringLiteral("welcome %1, here now: %2").arg(to, extraData);
    } else if (subType == QLatin1String("join")) {
        text = QStringLiteral("has joined");
    } else {
        text = QStringLiteral("has left");
    }
    return QJsonObject{{"type", "CHAT"}, {"subType", subType}, {"from", from}, {"to", to},
                       {"ident", 0},     {"text", text},       {"extraData", extraData}};
}

QJsonObject ServerCore::error(const QString& to, int code, const QString& text) {
    // Errors come from "+" with ident 0 and a numeric code.
    return QJsonObject{{"type", "ERROR"}, {"subType", ""}, {"from", "+"}, {"to", to},
                       {"ident", 0},      {"code", code},  {"text", text}};
}

}  // namespace vx::test
