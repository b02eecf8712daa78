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

Roster::Roster(const Bounds& bounds)
    : bounds(bounds), bindings({bounds.bindingsMax, bounds.newNamesPerAddressMax}), watcher(bounds.watch) {
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    salt = QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words));
}

void Roster::set_bounds(const Bounds& newBounds) {
    bounds = newBounds;
    bindings.set_bounds({newBounds.bindingsMax, newBounds.newNamesPerAddressMax, bindings.get_bounds().keptMs});
    watcher.set_bounds(newBounds.watch);
}

Roster::Login Roster::login(const QString& member, const QString& password) const {
    // The name goes in too, so that two names with one password differ; a
    // name holds no control character, so the 0 between them is no part of it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(member.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(password.toUtf8());
    return Login{member, member.section(QLatin1Char(':'), 0, 0), hash.result(), {}};
}

QString Roster::held_refusal(const QString& member) {
    return QStringLiteral("%1 is logged in already").arg(quoted(member));
}

Roster::Verdict Roster::weigh(ConnectionId id, const QHostAddress& address, Login& login) const {
    if (const Member* self = find(id)) {
        return {QStringLiteral("this connection is logged in as %1").arg(quoted(self->name)), {}};
    }
    const QString unfit = name_rule::refusal(login.member);
    if (!unfit.isEmpty()) {
        return {quoted(login.member) + u' ' + unfit, {}};
    }
    login.skeletons = name_rule::skeletons(login.member);
    const NameBindings::Binding* bound = bindings.find(login.skeletons);
    for (const Member& other : list) {
        if (!name_rule::look_alike(other.skeletons, login.skeletons)) {
            continue;
        }
        if (other.name != login.member) {
            return {QStringLiteral("%1 looks like %2, who is logged in").arg(quoted(login.member), quoted(other.name)),
                    {}};
        }
        if (watcher.claimed(other.id)) {
            return {QStringLiteral("another login for %1 waits already, until its connection answers or %2 ms "
                                   "have passed")
                        .arg(quoted(login.member), QString::number(bounds.watch.reclaimWaitMs)),
                    {}};
        }
        // Its owner back, maybe from where the holder's link died.
        if (!other.leaving && bound != nullptr && bound->passwordHash == login.passwordHash) {
            return {QString(), other.id};
        }
        return {held_refusal(login.member), {}};
    }
    if (bound != nullptr) {
        if (bound->name != login.member) {
            return {QStringLiteral("%1 looks like %2, which belongs to a password")
                        .arg(quoted(login.member), quoted(bound->name)),
                    {}};
        }
        if (bound->passwordHash != login.passwordHash) {
            return {QStringLiteral("%1 belongs to another password").arg(quoted(login.member)), {}};
        }
    }
    const auto count = [this](const std::function<bool(const Member&)>& counted) {
        return std::count_if(list.cbegin(), list.cend(),
                             [&counted](const Member& other) { return !other.leaving && counted(other); });
    };
    if (count([&address](const Member& other) { return other.address == address; }) >=
        bounds.membersPerAddressMax) {
        return {QStringLiteral("%1 members are logged in from this address, the most the server takes from one")
                    .arg(bounds.membersPerAddressMax),
                {}};
    }
    if (count([&login](const Member& other) { return other.group == login.group; }) >= bounds.membersPerGroupMax) {
        return {QStringLiteral("the group %1 has %2 members, the most the server takes in one")
                    .arg(quoted(login.group), QString::number(bounds.membersPerGroupMax)),
                {}};
    }
    return {};
}

QString Roster::bind(const Login& login, const QHostAddress& address) {
    if (bindings.find(login.skeletons) != nullptr) {
        bindings.use(login.member);
        return QString();
    }
    QSet<QString> connected;
    for (const Member& member : std::as_const(list)) {
        connected.insert(member.name);
    }
    switch (bindings.bind({login.skeletons, login.member, login.passwordHash}, address.toString(), connected)) {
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

void Roster::join(ConnectionId id, const Login& login, const QHostAddress& address, qint64 nowMs) {
    list.append(Member{id, login.member, login.group, login.skeletons, address, false});
    watcher.watch(id, nowMs);
}

void Roster::set_leaving(ConnectionId id) {
    watcher.forget(id);
    for (Member& member : list) {
        if (member.id == id) {
            member.leaving = true;
        }
    }
}

std::optional<Roster::Member> Roster::leave(ConnectionId id) {
    watcher.forget(id);
    const auto found = std::find_if(list.begin(), list.end(), [id](const Member& m) { return m.id == id; });
    if (found == list.end()) {
        return std::nullopt;
    }
    const Member gone = *found;
    list.erase(found);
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
    return member.id != sender.id && !member.leaving && (!groupOnly || member.group == sender.group);
}

int Roster::receiver_count(const Member& sender, bool groupOnly) const {
    return static_cast<int>(std::count_if(list.cbegin(), list.cend(), [&](const Member& member) {
        return receives(member, sender, groupOnly);
    }));
}

}  // namespace vx::test
