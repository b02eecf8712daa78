// A bound name stays its owner's: no number of new names from one address,
// nor from many, takes an offline owner's binding within a day.

#include "chatserver/NameBindings.h"

#include <gtest/gtest.h>

using vx::test::NameBindings;
namespace name_rule = vx::net::name_rule;

namespace {

constexpr qint64 kDay = 24LL * 60 * 60 * 1000;

class NameBindingsTest : public ::testing::Test {
protected:
    /// Binds `name` to `password` for a login from `address`.
    NameBindings::Refusal bind(const QString& name, const QByteArray& password, const QString& address,
                               const QSet<QString>& connected = {}) {
        return bindings.bind({name_rule::skeletons(name), name, password}, address, connected);
    }
    /// The password `name` or a lookalike of it is bound to; empty when none.
    QByteArray password_of(const QString& name) const {
        const NameBindings::Binding* bound = bindings.find(name_rule::skeletons(name));
        return bound == nullptr ? QByteArray() : bound->passwordHash;
    }

    qint64 now = 0;
    NameBindings bindings{NameBindings::Bounds{}, [this] { return now; }};
};

}  // namespace

TEST_F(NameBindingsTest, TenThousandThrowAwayNamesFromOneAddressLeaveTheOwnersNameHers) {
    ASSERT_EQ(bind("g1:alice", "alice's", "10.0.0.1"), NameBindings::Refusal::none);
    bindings.use("g1:alice");
    int bound = 0;
    int refusedForTheAddress = 0;
    for (int i = 0; i < 10'000; ++i) {
        now += 3;
        const NameBindings::Refusal refusal = bind(QString("g1:x%1").arg(i), "any", "10.6.6.6");
        bound += refusal == NameBindings::Refusal::none ? 1 : 0;
        refusedForTheAddress += refusal == NameBindings::Refusal::addressBusy ? 1 : 0;
    }
    EXPECT_EQ(bound, bindings.get_bounds().newPerAddressMax);
    EXPECT_EQ(refusedForTheAddress, 10'000 - bound);
    EXPECT_EQ(password_of("g1:alice"), "alice's");
    EXPECT_EQ(password_of("g1:Alice"), "alice's");
}

TEST_F(NameBindingsTest, WhenFullOnlyABindingUnusedForADayAndNotConnectedMakesRoom) {
    bindings.set_bounds({3, 1000, kDay});
    ASSERT_EQ(bind("g1:alice", "alice's", "10.0.0.1"), NameBindings::Refusal::none);
    now += 1000;
    ASSERT_EQ(bind("g1:bob", "bob's", "10.0.0.2"), NameBindings::Refusal::none);
    ASSERT_EQ(bind("g1:carol", "carol's", "10.0.0.3"), NameBindings::Refusal::none);
    // From many addresses at once: every binding was used within the day.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(bind(QString("g1:x%1").arg(i), "any", QString("10.1.0.%1").arg(i)), NameBindings::Refusal::full);
    }
    EXPECT_EQ(password_of("g1:alice"), "alice's");

    // A day after alice's last login, but not yet after bob's and carol's:
    // hers is the one that goes.
    now = kDay;
    EXPECT_EQ(bind("g1:dave", "dave's", "10.0.0.4"), NameBindings::Refusal::none);
    EXPECT_EQ(password_of("g1:alice"), "");
    EXPECT_EQ(password_of("g1:bob"), "bob's");

    // A name used again stays for a day from then; a connected one stays.
    bindings.use("g1:bob");
    now = kDay + 1000;
    EXPECT_EQ(bind("g1:erin", "erin's", "10.0.0.5", {"g1:carol"}), NameBindings::Refusal::full);
    now = 2 * kDay;
    EXPECT_EQ(bind("g1:erin", "erin's", "10.0.0.5", {"g1:carol"}), NameBindings::Refusal::none);
    EXPECT_EQ(password_of("g1:carol"), "carol's");
    EXPECT_EQ(password_of("g1:bob"), "bob's");
    EXPECT_EQ(password_of("g1:dave"), "");
}

TEST_F(NameBindingsTest, AnAddressMakesItsNewNamesAgainADayLater) {
    bindings.set_bounds({10'000, 2, kDay});
    EXPECT_EQ(bind("g1:a", "a", "10.0.0.1"), NameBindings::Refusal::none);
    now = 1000;
    EXPECT_EQ(bind("g1:b", "b", "10.0.0.1"), NameBindings::Refusal::none);
    EXPECT_EQ(bind("g1:c", "c", "10.0.0.1"), NameBindings::Refusal::addressBusy);
    EXPECT_EQ(bind("g1:c", "c", "10.0.0.2"), NameBindings::Refusal::none);
    now = kDay;
    EXPECT_EQ(bind("g1:d", "d", "10.0.0.1"), NameBindings::Refusal::none);
    EXPECT_EQ(bind("g1:e", "e", "10.0.0.1"), NameBindings::Refusal::addressBusy);
    EXPECT_EQ(bindings.size(), 4);
}
