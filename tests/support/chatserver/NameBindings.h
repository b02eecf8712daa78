#pragma once
// The names the test chat server has bound to the password they first
// logged in with, found by either skeleton, so that a name that looks like a
// bound one finds it. A binding stays its owner's: it is forgotten only when
// its name has not logged in for keptMs and is not connected, and only to
// make room for a new one; one address makes at most newPerAddressMax new
// bindings within keptMs, so that nobody fills the room alone.

#include "vx/net/NameRule.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <list>

namespace vx::test {

class NameBindings {
public:
    /// Milliseconds from any fixed start, never going back.
    using Clock = std::function<qint64()>;

    struct Bounds {
        /// The most bindings.
        int max = 10000;
        /// The most new bindings from one address within keptMs.
        int newPerAddressMax = 1000;
        /// A binding whose name has not logged in for this long may be
        /// forgotten: a day.
        qint64 keptMs = 24LL * 60 * 60 * 1000;
    };

    struct Binding {
        vx::net::name_rule::Skeletons skeletons;
        QString name;
        QByteArray passwordHash;
    };

    /// Why bind() bound nothing.
    enum class Refusal {
        none,
        /// The address made newPerAddressMax new bindings within keptMs.
        addressBusy,
        /// Every binding is connected or was used within keptMs.
        full,
    };

    /// `clock` gives the time; a steady clock when empty.
    explicit NameBindings(const Bounds& bounds, Clock clock = {});

    /// Takes effect for what comes next: bindings over a lower max stay
    /// until they may be forgotten.
    void set_bounds(const Bounds& bounds) { this->bounds = bounds; }
    const Bounds& get_bounds() const { return bounds; }
    void set_clock(Clock clock);
    int size() const { return static_cast<int>(order.size()); }

    /// The binding of a name that looks like one with these skeletons;
    /// nullptr when none.
    const Binding* find(const vx::net::name_rule::Skeletons& skeletons) const;

    /// Notes that the bound name `name` logged in or left now.
    void use(const QString& name);

    /// Binds a name that finds no binding, for a login from `address`. While
    /// full, forgets the binding used longest ago whose name is not in
    /// `connected` and was not used within keptMs.
    Refusal bind(Binding binding, const QString& address, const QSet<QString>& connected);

private:
    struct Entry {
        Binding binding;
        QString address;
        qint64 usedMs = 0;
    };
    /// Used longest ago first.
    using Order = std::list<Entry>;

    /// Drops the times of `address` older than keptMs, and the address when
    /// none is left.
    void forget_old_news(const QString& address, qint64 now);

    Bounds bounds;
    Clock clock;
    Order order;
    QHash<QString, Order::iterator> byName;
    QHash<QString, Order::iterator> bySkeleton;
    QHash<QString, Order::iterator> byFoldedSkeleton;
    /// When each address made its new bindings, oldest first. A binding is
    /// forgotten only once its time is older than keptMs, and its address's
    /// old times go with it, so every time kept belongs to a binding kept.
    QHash<QString, std::deque<qint64>> newsByAddress;
};

}  // namespace vx::test
