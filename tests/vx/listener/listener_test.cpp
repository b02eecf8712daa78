/*
 * Tests vx::Listener, a table of keyed callbacks fired with a payload: key creation and
 * replacement through append, =, += and set, the lines it logs, direct delivery, switched-off
 * items and StopListenerTemporary, callbacks that change or destroy the listener during a
 * delivery, queued delivery through the event loop of the application object, and binding a member
 * function on a QObject ancestor of the context. CountedPayload counts its live copies, so tests
 * can check that each copy a delivery makes is destroyed.
 */
#include "vx/listener/GFunctor.h"
#include "vx/listener/Listener.h"
#include "vx/listener/StopListenerTemporary.h"

#include "support/RecordingAppender.h"
#include "support/test_env.h"
#include "vx/log/GLogConfigure.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

using vx::FIRE_EVENT;

namespace {

// Generated keys are eight upper-case letters.
bool is_key(const std::string& key) { return std::regex_match(key, std::regex("[A-Z]{8}")); }

// Queued calls to the application object run in the order they were posted:
// once a queued delivery posted now has run, every earlier one has run too.
void drain_queued_calls() {
    // Needs a running application object; since ASSERT_TRUE in a void helper only returns from the
    // helper, a timed-out wait fails the test but lets it continue.
    QObject context;
    vx::Listener<int> sentinel;
    sentinel.context = &context;
    bool ran = false;
    sentinel += [&](const int&) { ran = true; };
    sentinel.fire_event(0, FIRE_EVENT::QUEUED);
    ASSERT_TRUE(vx::test::wait_until([&] { return ran; }));
}

// Counts its live copies, so tests see every copy a delivery makes destroyed.
struct CountedPayload {
    // One count shared by all tests, so each test compares against the value it read at its start
    // rather than against zero.
    static inline int live = 0;
    explicit CountedPayload(int v) : value(v) { ++live; }
    CountedPayload(const CountedPayload& other) : value(other.value) { ++live; }
    CountedPayload& operator=(const CountedPayload&) = default;
    virtual ~CountedPayload() { --live; }
    int value;
};

}  // namespace

// += always adds under a new key and returns it; = empties the table and adds one item under a new
// key; set empties it and adds under the key it is given.
TEST(Listener, RegistrationKeysAndReplacement) {
    vx::Listener<int> listener;
    const std::string first = listener += [](const int&) {};
    const std::string second = listener += [](const int&) {};
    EXPECT_TRUE(is_key(first)) << first;
    EXPECT_TRUE(is_key(second)) << second;
    EXPECT_NE(first, second);
    ASSERT_EQ(listener.items.size(), 2u);
    EXPECT_EQ(listener.items.at(first).key, first);

    listener += [](const int&) {};
    const std::string only = listener = [](const int&) {};
    EXPECT_TRUE(is_key(only)) << only;
    ASSERT_EQ(listener.items.size(), 1u);
    EXPECT_EQ(listener.items.count(only), 1u);

    listener += [](const int&) {};
    EXPECT_EQ(listener.set("mine", [](const int&) {}), "mine");
    ASSERT_EQ(listener.items.size(), 1u);
    EXPECT_EQ(listener.items.begin()->first, "mine");
}

// append under a key already present replaces that item, and the new item is enabled although all
// items were switched off just before.
TEST(Listener, AppendUnderPresentKeyReplacesWithEnabledItem) {
    vx::Listener<int> listener;
    std::vector<int> calls;
    listener.append("k", [&](const int&) { calls.push_back(1); });
    listener.enable_all_listener(false);
    EXPECT_EQ(listener.append("k", [&](const int&) { calls.push_back(2); }), "k");
    ASSERT_EQ(listener.items.size(), 1u);
    EXPECT_TRUE(listener.items.at("k").enabled);
    listener.fire_event(0, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, std::vector<int>{2});
}

// RecordingAppender captures log lines once configure has set up logging; only append under a key
// already present logs, once per call, and destruction logs only for a listener with a name.
TEST(Listener, LogLinesOfAppendSetAndDestruction) {
    vx::log::configure();
    vx::test::RecordingAppender log;
    {
        vx::Listener<int> listener;
        listener.append("KEYKEYKE", [](const int&) {});
        listener = [](const int&) {};
        listener.set("OTHER", [](const int&) {});
        listener += [](const int&) {};
        EXPECT_TRUE(log.texts().empty());  // a new key and set log nothing

        listener.append("OTHER", [](const int&) {});
        listener.append("OTHER", [](const int&) {});
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"Listener::append 'OTHER' already appended!",
                                                         "Listener::append 'OTHER' already appended!"}));
        EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "Listener::append 'OTHER' already appended!"));
        // Cleared so the check after the scope sees only what the destructor writes.
        log.clear();
    }
    EXPECT_TRUE(log.texts().empty());  // no name, no line

    {
        vx::Listener<vx::NO_PAYLOAD> named;
        named.name = "resize";
    }
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Listener::~Listener@resize"});
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "Listener::~Listener@resize"));
}

// Every callback gets the same delivered value, so a callback changing the caller's string does
// not change what the later callbacks see.
TEST(Listener, DirectDeliveryGivesEveryCallbackTheSameCopy) {
    vx::Listener<std::string> listener;
    std::string source = "ball";
    std::multiset<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        listener += [&](const std::string& text) {
            seen.insert(text);
            source = "changed";  // the caller's object, not the delivered copy
        };
    }
    listener.fire_event(source, FIRE_EVENT::DIRECT);
    EXPECT_EQ(seen, (std::multiset<std::string>{"ball", "ball", "ball"}));
}

// In a NO_PAYLOAD listener the typed callback member stays empty in every item, the counting one
// included; an empty function is stored as an item but called by neither form.
TEST(Listener, NoPayloadCallbacksAndEmptyItems) {
    vx::Listener<vx::NO_PAYLOAD> listener;
    int calls = 0;
    listener += [&] { ++calls; };
    listener += std::function<void()>();  // empty: passed over
    listener.fire_event(vx::NO_PAYLOAD{}, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 1);
    for (const auto& entry : listener.items) {
        EXPECT_FALSE(entry.second.callback);
    }

    vx::Listener<int> typed;
    typed += std::function<void(const int&)>();
    typed.fire_event(1, FIRE_EVENT::DIRECT);  // must simply not crash
}

// FIRE_EVENT::DISABLED calls nothing without touching the items; enable_all_listener sets every
// item's enabled flag, overriding the one switched on by hand.
TEST(Listener, DisabledModeAndSwitchedOffItemsCallNothing) {
    vx::Listener<int> listener;
    int calls = 0;
    listener += [&](const int&) { ++calls; };
    listener += [&](const int&) { ++calls; };
    listener.fire_event(1, FIRE_EVENT::DISABLED);
    EXPECT_EQ(calls, 0);

    listener.enable_all_listener(false);
    listener.fire_event(1, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 0);

    listener.items.begin()->second.enabled = true;
    listener.enable_all_listener(true);
    listener.fire_event(1, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 2);
}

// The guard switches every item off for its lifetime and switches all on when it ends, b included,
// which was off before; the earlier state is not kept.
TEST(Listener, StopListenerTemporarySilencesAndThenEnablesEverything) {
    vx::Listener<bool> listener;
    int calls = 0;
    listener.append("a", [&](const bool&) { ++calls; });
    listener.append("b", [&](const bool&) { ++calls; });
    listener.items.at("b").enabled = false;
    {
        vx::StopListenerTemporary outer(listener);
        listener.fire_event(true, FIRE_EVENT::DIRECT);
        {
            vx::StopListenerTemporary inner(listener);
        }
        // The inner guard's end enables everything although the outer lives.
        EXPECT_TRUE(listener.items.at("a").enabled);
        // Switched off by hand, so this fire also calls nothing; the outer guard's end then
        // enables both items.
        listener.enable_all_listener(false);
        listener.fire_event(true, FIRE_EVENT::DIRECT);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(listener.items.at("a").enabled);
    EXPECT_TRUE(listener.items.at("b").enabled);
    listener.fire_event(true, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 2);
}

// The enabled state is checked before each callback, so the first callback switching all off stops
// the other four.
TEST(Listener, CallbackSwitchingItsListenerOffStopsTheRestOfTheDelivery) {
    vx::Listener<int> listener;
    int calls = 0;
    for (int i = 0; i < 5; ++i) {
        listener += [&](const int&) {
            ++calls;
            listener.enable_all_listener(false);
        };
    }
    listener.fire_event(0, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 1);

    listener.enable_all_listener(true);
    calls = 0;
    for (auto& entry : listener.items) {
        // Callbacks are replaced in place through items, keeping their keys; each guard's end
        // enables all again before the next item, so all five run.
        entry.second.callback = [&](const int&) {
            ++calls;
            vx::StopListenerTemporary guard(listener);  // ends by enabling all again
        };
    }
    listener.fire_event(0, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 5);
}

TEST(Listener, CallbacksChangingTheTableDuringDeliveryAreSafe) {
    // Replacing every item: the items removed are not called any more, the
    // one added is not part of this delivery.
    vx::Listener<int> listener;
    int calls = 0;
    int replacementCalls = 0;
    for (int i = 0; i < 6; ++i) {
        listener += [&](const int&) {
            ++calls;
            // Assigning from the first callback empties the table, so the other five are never
            // called and the new item waits for the next fire.
            listener = [&](const int&) { ++replacementCalls; };
        };
    }
    listener.fire_event(0, FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(replacementCalls, 0);
    listener.fire_event(0, FIRE_EVENT::DIRECT);
    EXPECT_EQ(replacementCalls, 1);

    // Growing the table far enough to rehash it from inside a callback.
    vx::Listener<int> growing;
    int grown = 0;
    for (int i = 0; i < 4; ++i) {
        growing += [&](const int&) {
            for (int n = 0; n < 200; ++n) {
                growing += [&](const int&) { ++grown; };
            }
        };
    }
    growing.fire_event(0, FIRE_EVENT::DIRECT);
    // Four items plus 4 x 200 added during the delivery make 804; none of the 800 new ones is
    // called in this delivery, and it still completes with the table grown.
    EXPECT_EQ(growing.items.size(), 804u);
    EXPECT_EQ(grown, 0);
}

// Resetting the unique_ptr inside the first callback destroys the listener mid-delivery; the other
// three callbacks do not run, and every payload copy is destroyed, bringing live back to its
// starting value.
TEST(Listener, CallbackDestroyingItsListenerEndsTheDelivery) {
    auto listener = std::make_unique<vx::Listener<CountedPayload>>();
    const int before = CountedPayload::live;
    int calls = 0;
    for (int i = 0; i < 4; ++i) {
        *listener += [&](const CountedPayload& payload) {
            ++calls;
            EXPECT_EQ(payload.value, 7);
            listener.reset();
        };
    }
    listener->fire_event(CountedPayload(7), FIRE_EVENT::DIRECT);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CountedPayload::live, before);
}

// A queued fire copies the payload at once (4, not 99) but reads the items only when the event
// loop delivers: the item switched off meanwhile is skipped and the one added meanwhile is called.
// Sorting keeps the table's iteration order out of the check.
TEST(Listener, QueuedDeliveryRunsFromTheEventLoop) {
    QObject context;
    vx::Listener<int> listener;
    listener.context = &context;
    std::vector<std::string> calls;
    listener.append("present", [&](const int& v) { calls.push_back("present:" + std::to_string(v)); });
    listener.append("switched-off", [&](const int& v) { calls.push_back("switched-off:" + std::to_string(v)); });

    int value = 4;
    listener.fire_event(value, FIRE_EVENT::QUEUED);
    EXPECT_TRUE(calls.empty());

    // Between fire and delivery: the payload changes at the caller, one item
    // is switched off and one is added.
    value = 99;
    listener.items.at("switched-off").enabled = false;
    listener.append("added", [&](const int& v) { calls.push_back("added:" + std::to_string(v)); });

    drain_queued_calls();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"added:4", "present:4"}));
}

// Nothing is posted when the table is empty at fire time or when there is no context, so the item
// added later is not called, and neither case logs.
TEST(Listener, QueuedWithoutItemsOrContextPostsNothing) {
    vx::log::configure();
    vx::test::RecordingAppender log;
    QObject context;
    vx::Listener<int> empty;
    empty.context = &context;
    int calls = 0;
    empty.fire_event(1, FIRE_EVENT::QUEUED);
    empty += [&](const int&) { ++calls; };  // added before the loop runs

    vx::Listener<int> noContext;
    noContext += [&](const int&) { ++calls; };
    noContext.fire_event(1, FIRE_EVENT::QUEUED);

    drain_queued_calls();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.texts().empty());
}

// A queued delivery is dropped when its context QObject is deleted first or when the listener is
// destroyed first; in both cases the queued copy is still destroyed.
TEST(Listener, QueuedDeliveryIsDroppedWhenContextOrListenerIsGone) {
    int calls = 0;
    const int before = CountedPayload::live;

    auto* context = new QObject;
    vx::Listener<CountedPayload> listener;
    listener.context = context;
    listener += [&](const CountedPayload&) { ++calls; };
    listener.fire_event(CountedPayload(1), FIRE_EVENT::QUEUED);
    EXPECT_EQ(CountedPayload::live, before + 1);  // the queued copy
    delete context;
    // Cleared so the listener keeps no pointer to the deleted object.
    listener.context = nullptr;

    QObject liveContext;
    auto doomed = std::make_unique<vx::Listener<CountedPayload>>();
    doomed->context = &liveContext;
    *doomed += [&](const CountedPayload&) { ++calls; };
    doomed->fire_event(CountedPayload(2), FIRE_EVENT::QUEUED);
    doomed.reset();

    drain_queued_calls();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(CountedPayload::live, before);
}

// One extra live copy exists while the delivery waits in the queue, and none once it has run.
TEST(Listener, QueuedCopyIsDestroyedAfterItsDelivery) {
    QObject context;
    vx::Listener<CountedPayload> listener;
    listener.context = &context;
    const int before = CountedPayload::live;
    int seen = 0;
    listener += [&](const CountedPayload& payload) { seen = payload.value; };
    listener.fire_event(CountedPayload(12), FIRE_EVENT::QUEUED);
    EXPECT_EQ(CountedPayload::live, before + 1);
    drain_queued_calls();
    EXPECT_EQ(seen, 12);
    EXPECT_EQ(CountedPayload::live, before);
}

// Fired from a QThread, the callback still runs on the application object's thread; the worker is
// joined before the test waits for the delivery.
TEST(Listener, QueuedFromAWorkerThreadRunsOnTheApplicationThread) {
    QObject context;
    vx::Listener<int> listener;
    listener.context = &context;
    QThread* deliveredOn = nullptr;
    listener += [&](const int&) { deliveredOn = QThread::currentThread(); };

    std::unique_ptr<QThread> worker(QThread::create([&] { listener.fire_event(1, FIRE_EVENT::QUEUED); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    ASSERT_TRUE(vx::test::wait_until([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

namespace {

// A QObject with a virtual member, so the binding test can check that the call reaches the
// override.
class BaseWindow : public QObject {
public:
    virtual void on_connect() { ++baseCalls; }
    int baseCalls = 0;
};

class GameWindow : public BaseWindow {
public:
    void on_connect() override { ++ownCalls; }
    int ownCalls = 0;
};

}  // namespace

// Assigning a member function pointer searches from context up through QObject parents for the
// first object of that member's class and binds the call to it. With no context or no such
// ancestor it returns an empty key and leaves the table as it was; on success it replaces the
// table like =. The call is virtual, so GameWindow's override runs.
TEST(Listener, MemberFunctionBindingFindsTheNearestAncestorOfTheClass) {
    GameWindow window;
    QObject panel(&window);
    QObject button(&panel);

    vx::Listener<vx::NO_PAYLOAD> listener;
    listener += [] {};
    EXPECT_EQ(listener = &BaseWindow::on_connect, "");  // no context yet
    EXPECT_EQ(listener.items.size(), 1u);

    QObject stray;
    listener.context = &stray;
    EXPECT_EQ(listener = &BaseWindow::on_connect, "");  // no BaseWindow up there
    EXPECT_EQ(listener.items.size(), 1u);

    listener += [] {};
    listener.context = &button;
    const std::string key = listener = &BaseWindow::on_connect;
    EXPECT_TRUE(is_key(key)) << key;
    ASSERT_EQ(listener.items.size(), 1u);
    listener.fire_event(vx::NO_PAYLOAD{}, FIRE_EVENT::DIRECT);
    EXPECT_EQ(window.ownCalls, 1);  // the override runs
    EXPECT_EQ(window.baseCalls, 0);

    listener.context = &window;  // the context itself is of the class
    EXPECT_FALSE((listener = &GameWindow::on_connect).empty());
    listener.fire_event(vx::NO_PAYLOAD{}, FIRE_EVENT::DIRECT);
    EXPECT_EQ(window.ownCalls, 2);
}

// A copy of a GFunctor keeps both its name and a callback that still works.
TEST(GFunctor, KeepsNameAndCallback) {
    int calls = 0;
    const vx::GFunctor functor{"start", [&] { ++calls; }};
    const vx::GFunctor copy = functor;
    copy.callback();
    EXPECT_EQ(copy.name, "start");
    EXPECT_EQ(calls, 1);
}
