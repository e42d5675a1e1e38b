// SPDX-License-Identifier: MIT
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Subscriptions.h"

using engine::Event;
using engine::Subscription;
using engine::Subscriptions;

TEST(EventTest, HandlersRunInSubscriptionOrder) {
    Event<int> e;
    std::vector<std::string> calls;
    auto a = e.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    auto b = e.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
}

TEST(EventTest, ChangesDuringARaiseAreSafe) {
    Event<> e;
    std::vector<std::string> calls;
    Subscription b, c;
    Subscriptions late;
    auto a = e.Subscribe([&] {
        calls.push_back("a");
        b.Reset();                                             // removes b, which has not run yet
        late += e.Subscribe([&] { calls.push_back("late"); });  // runs from the next raise on
        c.Reset();
    });
    b = e.Subscribe([&] { calls.push_back("b"); });
    c = e.Subscribe([&] { calls.push_back("c"); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
}

TEST(EventTest, HandlerMayEndItsHoldersSubscriptionsDuringARaise) {
    struct Listener {
        Event<int>* e;
        int got = 0;
        Subscriptions subscriptions;
        void On(int v) {
            got += v;
            subscriptions.Clear();
        }
    };
    Event<int> e;
    Listener l{&e, 0, {}};
    l.subscriptions += e.Subscribe(&l, &Listener::On);
    l.subscriptions += e.Subscribe(&l, &Listener::On);
    e.Raise(2);
    EXPECT_EQ(l.got, 2) << "the second subscription went with the first";
    EXPECT_EQ(e.size(), 0u);
    e.Raise(5);
    EXPECT_EQ(l.got, 2);
}

TEST(SubscriptionTest, EndsWithItsHolder) {
    Event<int> e;
    int got = 0;
    {
        auto held = e.Subscribe([&](int v) { got += v; });
        e.Raise(1);
        EXPECT_TRUE(held.Active());
    }
    EXPECT_EQ(e.size(), 0u);
    e.Raise(10);
    EXPECT_EQ(got, 1);
}

// A component keeps its subscriptions in a member; they go when the component is destroyed,
// and a clone holds only those it made itself.
TEST(SubscriptionTest, AComponentsSubscriptionsGoWithItAndAreNotCloned) {
    static Event<int> announced;
    struct Listener : engine::Behaviour<Listener> {
        int got = 0;
        engine::Subscriptions subscriptions;
        void Awake() override {
            subscriptions += announced.Subscribe([this](int v) { got += v; });
        }
    };
    engine::Engine engine;
    auto* original = engine::SceneObject::Create("Listener");
    original->AddComponent<Listener>();
    announced.Raise(1);
    auto* clone = engine::Instantiate(*original);
    auto* cloned = clone->GetComponent<Listener>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->subscriptions.size(), 1u) << "the clone's own, from its Awake";
    EXPECT_EQ(announced.size(), 2u);
    engine::Destroy(original);
    engine.Tick(0.02f);
    EXPECT_EQ(announced.size(), 1u);
    announced.Raise(10);
    EXPECT_EQ(cloned->got, 11) << "the clone copied the original's count, then heard the raise";
    engine::Destroy(clone);
    engine.Tick(0.02f);
    EXPECT_EQ(announced.size(), 0u);
}

TEST(SubscriptionTest, EndingOneAfterItsEventIsGoneDoesNothing) {
    Subscription kept;
    Subscriptions bag;
    {
        Event<> e;
        kept = e.Subscribe([] {});
        bag += e.Subscribe([] {});
        EXPECT_TRUE(kept.Active());
    }
    EXPECT_FALSE(kept.Active());
    kept.Reset();
    bag.Clear();
    EXPECT_EQ(bag.size(), 0u);
}

// What each way of handing a subscription on leaves subscribed.
TEST(SubscriptionTest, MoveResetAndRelease) {
    struct Case {
        const char* what;
        std::function<void(Event<>&, std::vector<int>&, std::optional<Subscription>&)> act;
        std::vector<int> heard;  // which handlers a raise afterwards reaches
    };
    const Case cases[] = {
        {"moved into another holder: the handler stays, the moved-from ends nothing",
         [](Event<>& e, std::vector<int>& heard, std::optional<Subscription>& keep) {
             auto first = e.Subscribe([&heard] { heard.push_back(1); });
             keep.emplace(std::move(first));
             first.Reset();
         },
         {1}},
        {"a holder given another subscription ends the one it held",
         [](Event<>& e, std::vector<int>& heard, std::optional<Subscription>& keep) {
             keep.emplace(e.Subscribe([&heard] { heard.push_back(1); }));
             *keep = e.Subscribe([&heard] { heard.push_back(2); });
         },
         {2}},
        {"reset ends it at once",
         [](Event<>& e, std::vector<int>& heard, std::optional<Subscription>& keep) {
             keep.emplace(e.Subscribe([&heard] { heard.push_back(1); }));
             keep->Reset();
             EXPECT_FALSE(keep->Active());
         },
         {}},
        {"released: the handler stays for the event's life",
         [](Event<>& e, std::vector<int>& heard, std::optional<Subscription>&) {
             e.Subscribe([&heard] { heard.push_back(1); }).Release();
         },
         {1}},
        {"the event moved: its subscriptions move with it",
         [](Event<>& e, std::vector<int>& heard, std::optional<Subscription>& keep) {
             Event<> made;
             keep.emplace(made.Subscribe([&heard] { heard.push_back(1); }));
             e = std::move(made);
             EXPECT_TRUE(keep->Active());
         },
         {1}},
        {"the event moved, then the subscription ended",
         [](Event<>& e, std::vector<int>& heard, std::optional<Subscription>& keep) {
             Event<> made;
             keep.emplace(made.Subscribe([&heard] { heard.push_back(1); }));
             e = std::move(made);
             keep->Reset();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Event<> e;
        std::vector<int> heard;
        std::optional<Subscription> keep;
        c.act(e, heard, keep);
        e.Raise();
        EXPECT_EQ(heard, c.heard);
    }
}

namespace {

Event<int> gAnnounced;

// A check that fails in the middle of a test body returns from it at once.
void WatchThenFail(bool byHand) {
    int seen = 0;
    if (byHand) {
        // The old way: a handler that only a line at the end takes off again.
        gAnnounced.Subscribe([&seen](int v) { seen += v; }).Release();
        ASSERT_TRUE(false) << "checked here";
        gAnnounced.Clear();
    } else {
        auto watch = gAnnounced.Subscribe([&seen](int v) { seen += v; });
        ASSERT_TRUE(false) << "checked here";
    }
}

}  // namespace

// A failed assertion leaves no handler on a static event, where it would write into the stack
// frame of a test that has returned the next time any later test raised the event.
TEST(SubscriptionTest, AFailedAssertionLeavesNoHandlerOnAStaticEvent) {
    EXPECT_FATAL_FAILURE(WatchThenFail(true), "checked here");
    EXPECT_EQ(gAnnounced.size(), 1u) << "the hand-written end never ran";
    gAnnounced.Clear();  // not raised: the handler would write into a frame that is gone
    EXPECT_FATAL_FAILURE(WatchThenFail(false), "checked here");
    EXPECT_EQ(gAnnounced.size(), 0u);
}
