#pragma once
// Who the test chat server has logged in, in which group, under which name.
// - A LOGIN is refused when its connection is logged in already, when the
//   name is not one by vx::net::name_rule::refusal() ("group:name" with
//   exactly one ':', so "+", "#" and "*" are refused too, a group and a name
//   of at most partMax characters of Unicode's identifier profile, in NFC,
//   each of scripts that may mix), when it looks like a member's name or a
//   bound one (their skeletons meet, as they are or case-folded, see
//   vx::net::name_rule::skeletons()) but for the holder's own name, when
//   membersPerAddressMax members are logged in from its address or
//   membersPerGroupMax in its group.
// - A login for the name a member holds is refused as held; the roster
//   tells who holds it and whether the login is the owner's, with the
//   name's own password, whom MemberWatch may let take a silent holder's
//   place.
// - A name belongs to the password it first logged in with (see
//   NameBindings): it is bound to a salted hash of it, by its skeletons; a
//   binding is made or noted as used only for a login that is otherwise let
//   in, and noted as used when its member leaves.
// - A member is forgotten as soon as its connection ends, so its name is
//   free again at once. Members are listed in the order they logged in.

#include "chatserver/ConnectionId.h"
#include "chatserver/Login.h"
#include "chatserver/NameBindings.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vx::test {

class Roster {
public:
    struct Bounds {
        int membersPerAddressMax = 100;
        int membersPerGroupMax = 64;
        NameBindings::Bounds names;
    };

    /// What the budget counts for a name binding: its skeleton and name (at
    /// most a few hundred UTF-16 units each), the hash and the table's share.
    static constexpr qint64 bindingBytes = 2048;

    struct Member {
        ConnectionId id = 0;
        QString name;
        QString group;
        vx::net::name_rule::Skeletons skeletons;
        QHostAddress address;
        /// Its connection is being dropped: it receives nothing and counts
        /// against no bound, but its name stays taken until it is forgotten.
        bool leaving = false;
    };

    explicit Roster(const Bounds& bounds);

    /// Takes effect for what comes next.
    void set_bounds(const Bounds& bounds);
    const Bounds& get_bounds() const { return bounds; }
    /// The clock by which a name stays its owner's for a day.
    void set_clock(NameBindings::Clock clock) { bindings.set_clock(std::move(clock)); }

    /// `member`'s LOGIN from `address` with `password`, the password salted
    /// and hashed.
    Login login(const QString& member, const QString& password, const QHostAddress& address = QHostAddress()) const;
    /// What weigh() found.
    struct Verdict {
        /// Why the login may not log in; empty when it may.
        QString refusal;
        /// The connection that holds the login's name, when one does: the
        /// login is refused as held.
        std::optional<ConnectionId> holder;
        /// ... and the login is its owner's, with the name's own password,
        /// while the holder is not leaving: it may claim the name (see
        /// MemberWatch). The other bounds are weighed once the holder has
        /// gone.
        bool owner = false;
    };
    /// Why a login for `member` is refused while another connection holds
    /// the name and keeps it.
    static QString held_refusal(const QString& member);
    /// Weighs whether connection `id` may log in as `login`. Sets the
    /// login's skeletons once its name is one.
    Verdict weigh(ConnectionId id, Login& login) const;
    /// Binds the name of a login that may log in to its password, or notes
    /// that its bound name is used; why it cannot, empty when it can.
    QString bind(const Login& login);
    /// Makes connection `id` the member `login`.
    void join(ConnectionId id, const Login& login);
    /// Its connection is being dropped (see Member::leaving).
    void set_leaving(ConnectionId id);
    /// Forgets the member of connection `id`, and notes that its name was
    /// used; the member, or none when `id` was none.
    std::optional<Member> leave(ConnectionId id);

    const Member* find(ConnectionId id) const;
    const Member* find(const QString& name) const;
    /// Every member, in login order.
    const QList<Member>& all() const { return list; }
    /// The names of the members of `group`, in login order.
    QStringList names(const QString& group) const;
    /// Whether `member` receives a message of `sender` to "#" (its group
    /// only) or "*" (everyone).
    static bool receives(const Member& member, const Member& sender, bool groupOnly);
    /// How many receive a message of `sender`.
    int receiver_count(const Member& sender, bool groupOnly) const;
    /// What the name bindings hold, in bytes, as the budget counts them.
    qint64 held() const { return bindings.size() * bindingBytes; }

private:
    Bounds bounds;
    QList<Member> list;
    NameBindings bindings;
    /// Random for each server, so that its hashes tell nothing elsewhere.
    QByteArray salt;
};

}  // namespace vx::test
