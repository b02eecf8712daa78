/*
 * Tracks logged-in members in login order, with name bindings and a random salt made once per
 * roster. login() turns a name and password into a Login carrying a salted SHA-256 hash. weigh()
 * then judges it against members, bindings and the per-address and per-group caps, changing
 * nothing but the login's skeletons. bind() records or refreshes the binding, and join() adds the
 * member. set_leaving() marks a member and leave() removes it. ServerCore calls weigh(), then
 * bind(), then join().
 */
#include "chatserver/Roster.h"

#include "chatserver/MemberName.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>

namespace vx::test {

using member_name::quoted;
namespace name_rule = vx::net::name_rule;

namespace {

/// A verdict that refuses for `why`.
Roster::Verdict refused(const QString& why) {
    Roster::Verdict verdict;
    verdict.refusal = why;
    return verdict;
}

}  // namespace

// Sixteen random bytes from the system generator; the salt stays fixed for the roster's life.
Roster::Roster(const Bounds& bounds)
    : bounds(bounds), bindings(bounds.names) {
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    salt = QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words));
}

void Roster::set_bounds(const Bounds& newBounds) {
    bounds = newBounds;
    bindings.set_bounds(newBounds.names);
}

Login Roster::login(const QString& member, const QString& password, const QHostAddress& address) const {
    // The name goes in too, so that two names with one password differ; a
    // name holds no control character, so the 0 between them is no part of it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(member.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(password.toUtf8());
    // The group is the text before the first ':', so "red:ann" gives "red"; skeletons stay empty
    // until weigh() sets them.
    return Login{member, member.section(QLatin1Char(':'), 0, 0), address, hash.result(), {}};
}

QString Roster::held_refusal(const QString& member) {
    return QStringLiteral("%1 is logged in already").arg(quoted(member));
}

Roster::Verdict Roster::weigh(ConnectionId id, Login& login) const {
    // A connection already logged in is refused before the name is even checked.
    if (const Member* self = find(id)) {
        return refused(QStringLiteral("this connection is logged in as %1").arg(quoted(self->name)));
    }
    const QString unfit = name_rule::refusal(login.member);
    if (!unfit.isEmpty()) {
        return refused(quoted(login.member) + u' ' + unfit);
    }
    // Skeletons are computed only for a name the rule accepts, and the later steps and bind() use
    // them.
    login.skeletons = name_rule::skeletons(login.member);
    const NameBindings::Binding* bound = bindings.find(login.skeletons);
    // The first look-alike member decides: a different name is refused, while the same name yields
    // a held verdict naming its holder.
    for (const Member& other : list) {
        if (!name_rule::look_alike(other.skeletons, login.skeletons)) {
            continue;
        }
        if (other.name != login.member) {
            return refused(
                QStringLiteral("%1 looks like %2, who is logged in").arg(quoted(login.member), quoted(other.name)));
        }
        // Its owner back, maybe from where the holder's link died.
        const bool owner = !other.leaving && bound != nullptr && bound->passwordHash == login.passwordHash;
        return {held_refusal(login.member), other.id, owner};
    }
    // Members were checked first, so a binding only matters when no look-alike member is logged
    // in.
    if (bound != nullptr) {
        if (bound->name != login.member) {
            return refused(QStringLiteral("%1 looks like %2, which belongs to a password")
                               .arg(quoted(login.member), quoted(bound->name)));
        }
        if (bound->passwordHash != login.passwordHash) {
            return refused(QStringLiteral("%1 belongs to another password").arg(quoted(login.member)));
        }
    }
    // Leaving members count against no cap.
    const auto count = [this](const std::function<bool(const Member&)>& counted) {
        return std::count_if(list.cbegin(), list.cend(),
                             [&counted](const Member& other) { return !other.leaving && counted(other); });
    };
    // The cap is reached at equality: with membersPerAddressMax 100 and 100 non-leaving members
    // from the address, the next login is refused.
    if (count([&login](const Member& other) { return other.address == login.address; }) >=
        bounds.membersPerAddressMax) {
        return refused(
            QStringLiteral("%1 members are logged in from this address, the most the server takes from one")
                .arg(bounds.membersPerAddressMax));
    }
    if (count([&login](const Member& other) { return other.group == login.group; }) >= bounds.membersPerGroupMax) {
        return refused(QStringLiteral("the group %1 has %2 members, the most the server takes in one")
                           .arg(quoted(login.group), QString::number(bounds.membersPerGroupMax)));
    }
    return {};
}

QString Roster::bind(const Login& login) {
    // For a login weigh() let in, a binding found here is its own name with its own hash, so it is
    // only marked used.
    if (bindings.find(login.skeletons) != nullptr) {
        bindings.use(login.member);
        return QString();
    }
    // Leaving members count as connected too, so their bindings are never evicted to make room.
    QSet<QString> connected;
    for (const Member& member : std::as_const(list)) {
        connected.insert(member.name);
    }
    // The address in text form keys the per-address count of new bindings.
    switch (bindings.bind({login.skeletons, login.member, login.passwordHash}, login.address.toString(), connected)) {
    case NameBindings::Refusal::addressBusy:
        return QStringLiteral("%1 new names came from this address within a day, the most the server takes from "
                              "one; log in under one of them")
            .arg(bindings.get_bounds().newPerAddressMax);
    case NameBindings::Refusal::full:
        return QStringLiteral("the server binds no more names: each of its %1 names is logged in or was used "
                              "within a day, and a name stays its owner's for a day")
            .arg(bindings.size());
    case NameBindings::Refusal::none:
        break;
    }
    return QString();
}

void Roster::join(ConnectionId id, const Login& login) {
    // A new member never starts as leaving.
    list.append(Member{id, login.member, login.group, login.skeletons, login.address, false});
}

void Roster::set_leaving(ConnectionId id) {
    // The loop covers the whole list, marking every entry with this id.
    for (Member& member : list) {
        if (member.id == id) {
            member.leaving = true;
        }
    }
}

std::optional<Roster::Member> Roster::leave(ConnectionId id) {
    const auto found = std::find_if(list.begin(), list.end(), [id](const Member& m) { return m.id == id; });
    if (found == list.end()) {
        return std::nullopt;
    }
    const Member gone = *found;
    list.erase(found);
    // The binding is marked used at leaving, so its keptMs starts from when the member left.
    bindings.use(gone.name);
    return gone;
}

const Roster::Member* Roster::find(ConnectionId id) const {
    const auto found = std::find_if(list.cbegin(), list.cend(), [id](const Member& m) { return m.id == id; });
    return found == list.cend() ? nullptr : &*found;
}

const Roster::Member* Roster::find(const QString& name) const {
    const auto found = std::find_if(list.cbegin(), list.cend(), [&name](const Member& m) { return m.name == name; });
    return found == list.cend() ? nullptr : &*found;
}

QStringList Roster::names(const QString& group) const {
    QStringList names;
    for (const Member& member : list) {
        if (member.group == group) {
            names << member.name;
        }
    }
    return names;
}

bool Roster::receives(const Member& member, const Member& sender, bool groupOnly) {
    // The sender and leaving members never receive; with groupOnly, only the sender's group
    // receives.
    return member.id != sender.id && !member.leaving && (!groupOnly || member.group == sender.group);
}

int Roster::receiver_count(const Member& sender, bool groupOnly) const {
    return static_cast<int>(std::count_if(list.cbegin(), list.cend(), [&](const Member& member) {
        return receives(member, sender, groupOnly);
    }));
}

}  // namespace vx::test
