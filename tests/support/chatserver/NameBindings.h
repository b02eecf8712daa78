#pragma once
// The names the test chat server has bound to the password they first
// logged in with, found by skeleton, so that a name that looks like a bound
// one finds it. At most a given number: when full, the binding made longest
// ago whose name is not connected is forgotten for a new one.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <list>

namespace vx::test {

class NameBindings {
public:
    struct Binding {
        QString skeleton;
        QString name;
        QByteArray passwordHash;
    };

    explicit NameBindings(int max) : max(max) {}

    /// The most bindings; fewer than there are take effect at the next bind().
    void set_max(int bindings) { max = bindings; }
    int size() const { return static_cast<int>(bySkeleton.size()); }

    /// The binding of the name with this skeleton; nullptr when none.
    const Binding* find(const QString& skeleton) const;

    /// Binds a name whose skeleton is not bound yet. While full, forgets the
    /// oldest binding whose skeleton is not in `connected`; false, and
    /// nothing bound, when every binding left is connected.
    bool bind(Binding binding, const QSet<QString>& connected);

private:
    using Order = std::list<Binding>;

    /// Oldest first.
    Order order;
    QHash<QString, Order::iterator> bySkeleton;
    int max;
};

}  // namespace vx::test
