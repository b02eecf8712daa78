// The play field's listeners carry the network layer's play message and
// command owner; a queued delivery must hand over the message as it was fired.

#include "vx/listener/Listener.h"
#include "vx/net/GPlay.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QObject>

using vx::FIRE_EVENT;

TEST(ListenerNetworkPayloads, PlayMessageQueuedAsFired) {
    QObject context;
    vx::Listener<vx::net::GPlay> listener;
    listener.context = &context;
    QString game;
    QString from;
    listener = [&](const vx::net::GPlay& play) {
        game = play.game;
        from = play.from;
    };

    vx::net::GPlay play = vx::net::GPlay::from_args("group1:Ulvar", "#", "brelk");
    listener.fire_event(play, FIRE_EVENT::QUEUED);
    play.game = "changed";
    EXPECT_TRUE(game.isEmpty());
    ASSERT_TRUE(vx::test::wait_until([&] { return !game.isEmpty(); }));
    EXPECT_EQ(game, "brelk");
    EXPECT_EQ(from, "group1:Ulvar");
}

TEST(ListenerNetworkPayloads, ControlOwnerDirect) {
    vx::Listener<vx::net::CONTROL_OWNER> listener;
    std::vector<vx::net::CONTROL_OWNER> owners;
    listener = [&](const vx::net::CONTROL_OWNER& owner) { owners.push_back(owner); };
    listener.fire_event(vx::net::REMOTE, FIRE_EVENT::DIRECT);
    listener.fire_event(vx::net::LOCAL, FIRE_EVENT::DIRECT);
    EXPECT_EQ(owners, (std::vector<vx::net::CONTROL_OWNER>{vx::net::REMOTE, vx::net::LOCAL}));
}
