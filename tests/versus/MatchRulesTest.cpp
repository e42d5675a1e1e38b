// SPDX-License-Identifier: MIT
// The real main scene, headless, hosting a match against a second client of this process over
// the room server embedded in it. The second client speaks the wire format by hand, so each case
// can play the other device exactly as far as it needs to.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "game/round/Course.h"
#include "game/round/GameManager.h"
#include "game/round/Segment.h"
#include "game/versus/MultiplayerIngredient.h"
#include "game/versus/MultiplayerManager.h"
#include "game/versus/MutiplayerInterface.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/net/server/EmbeddedServer.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/LineRenderer.h"
#include "tests/versus/VersusSceneTest.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using testsupport::HeadlessGame;
using NS = NetworkingGameState;

namespace {

// The other device, by hand: it answers the state call only when told to.
class Peer : public net::RoomCallbacks, public net::ViewEndpoint {
public:
    // The listener and the view are registered before connecting, so no callback can arrive while
    // nobody is there to take it.
    explicit Peer(const net::ServerAddress& server) {
        client.AddListener(this);
        client.RegisterView(1, this);
        client.Connect(server);
    }
    ~Peer() override { client.Disconnect(); }

    // Joins any open room. The fixture has the host in its room before it creates the peer, so
    // that room is there to be found.
    void OnConnectedToMaster() override { client.JoinRandomRoom(); }
    // Counts only events with code 1, the one a player's choice of spot raises, and ignores the
    // rest.
    void OnEvent(std::uint8_t code, const net::Value&, std::int32_t) override { events += code == 1; }

    // This endpoint streams nothing; it is registered for the remote calls it receives.
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    // Takes the announced state from the call's first number. It first publishes that state with
    // readiness cleared, so an answer to the previous state cannot count for this one, and then
    // answers by itself. PlayingRound and Dropping are left out, because there a test decides what
    // the other player does.
    void OnRpc(const std::string&, std::int32_t state, std::int32_t) override {
        last = static_cast<NS>(state);
        client.SetLocalPlayerProperties({{"x", state}, {"r", false}});
        if (autoReady && last != holdAt && last != NS::PlayingRound && last != NS::Dropping) Ready(last);
    }
    // Sends the flag together with the state it is meant for, since the host accepts readiness
    // only for its own current state.
    void Ready(NS state) { client.SetLocalPlayerProperties({{"r", true}, {"x", static_cast<int>(state)}}); }

    net::RoomClient client;
    NS last = NS::Starting;
    bool autoReady = true;
    NS holdAt = NS::RestartGame;  // a state it does not answer by itself
    int events = 0;
};

class MatchRulesTest : public VersusSceneTest {
protected:
    void SetUp() override {
        VersusSceneTest::SetUp();
        if (HasFatalFailure()) return;
        manager->lobby().VsRandom();
        ASSERT_TRUE(Play([&] { return rooms->client().InRoom(); }));
        peer = std::make_unique<Peer>(address);
        ASSERT_TRUE(Play([&] { return manager->match().matchRunning(); }));
    }
    net::RoomClient* secondClient() override { return peer ? &peer->client : nullptr; }
    void ReleaseSecond() override { peer.reset(); }

    // The other device reports ready in `state` once it is in it: a report sent before the state
    // call reaches it would be overwritten by the call's own "not ready yet".
    void PeerReady(NS state) {
        ASSERT_TRUE(Play([&] { return peer->last == state; }));
        peer->Ready(state);
    }
    const net::Value* Mine(const char* key) const { return rooms->client().LocalPlayer()->Get(key); }
    void TapOwnHalf() {
        game->input().ClickNow({engine::Screen::width / 2.0f, engine::Screen::height * 0.2f});
        game->Frames(2);
    }

    std::unique_ptr<Peer> peer;
};

// A new profile's hint follows the main camera's view of the menu; with the versus cameras on it
// would bounce over the opponent's burger.
TEST_F(MatchRulesTest, TheFirstRunHintStaysOffTheSplitScreenAndComesBackOnTheMenu) {
    GameManager* game = GameManager::Instance;
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->_tutorialArrow) << "a new profile has the hint";
    EXPECT_FALSE(game->_tutorialArrow->activeInHierarchy());
    manager->lobby().LeaveMultiplayer();
    PlayFor(0.4);
    ASSERT_TRUE(game->_tutorialArrow);
    EXPECT_TRUE(game->_tutorialArrow->activeInHierarchy());
}

TEST_F(MatchRulesTest, ReadinessCountsOnlyInTheHostsOwnState) {
    peer->holdAt = NS::Spawning;
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::Spawning && peer->last == NS::Spawning; }));
    // Still ready for the state before, and for one that is not this one: the host waits.
    // Each time: once the host has the report, it has its checks every 0.05 s of game time.
    peer->Ready(NS::PrepareSpawn);
    ASSERT_TRUE(Seen("x", static_cast<int>(NS::PrepareSpawn)));
    PlayFor(0.5);
    EXPECT_EQ(manager->match().GameState, NS::Spawning);
    peer->Ready(NS::Deciding);
    ASSERT_TRUE(Seen("x", static_cast<int>(NS::Deciding)));
    PlayFor(0.5);
    EXPECT_EQ(manager->match().GameState, NS::Spawning);
    peer->Ready(NS::Spawning);
    EXPECT_TRUE(Play([&] { return manager->match().GameState == NS::PlayingRound; }));
}

TEST_F(MatchRulesTest, OnlyATapInPlayingRoundOnTheGameChoosesAndOnlyTheFirst) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::Spawning; }));
    // Before the round is on, a tap chooses nothing.
    TapOwnHalf();
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::PlayingRound; }));
    ASSERT_TRUE(manager->match()._you.CurrentIngredient);
    EXPECT_FALSE(manager->match()._you.CurrentIngredient->hasChosenSpot());
    // Paused: nothing either.
    engine::Time::timeScale = 0;
    TapOwnHalf();
    EXPECT_FALSE(manager->match()._you.CurrentIngredient->hasChosenSpot());
    engine::Time::timeScale = 1;
    // A tap on the interface is the interface's, even over our own half.
    auto* overlay = engine::SceneObject::Create("Test Overlay")->AddComponent<engine::Canvas>();
    overlay->sortingOrder = 100;
    auto* panel = engine::RectTransform::Create("Panel", &overlay->transform());
    panel->SetFixed({0.5f, 0.2f}, {0, 0}, {200, 200});
    panel->sceneObject().AddComponent<engine::Image>();
    TapOwnHalf();
    EXPECT_FALSE(manager->match()._you.CurrentIngredient->hasChosenSpot());
    engine::Destroy(&overlay->sceneObject());
    game->Frames(1);
    TapOwnHalf();
    EXPECT_TRUE(manager->match()._you.CurrentIngredient->hasChosenSpot());
    EXPECT_EQ(Mine("r")->AsBool(), true);
    EXPECT_EQ(Mine("x")->AsInt(), static_cast<int>(NS::PlayingRound));
    TapOwnHalf();
    // Whatever the taps sent is with the other device once a later mark is.
    ASSERT_TRUE(Delivered());
    EXPECT_EQ(peer->events, 1) << "a second tap must not tell the other player again";
}

TEST_F(MatchRulesTest, BothLostMeansBothLosers) {
    VersusMatchResult result;
    int ended = 0;
    auto watch = MultiplayerManager::OnMatchEnded.Subscribe([&](const VersusMatchResult& r) {
        result = r;
        ++ended;
    });
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::PlayingRound && manager->match()._you.CurrentIngredient; }));
    // Ours goes wide of the stack, down to the kill line.
    auto& mine = manager->match()._you.CurrentIngredient->transform();
    mine.SetPosition({mine.position().x + 12, mine.position().y, 0});
    TapOwnHalf();
    PeerReady(NS::PlayingRound);
    ASSERT_TRUE(Play([&] { return peer->last == NS::Dropping; }));
    peer->client.SetLocalPlayerProperties({{"s", false}});
    PeerReady(NS::Dropping);
    ASSERT_TRUE(Play([&] { return ended > 0; }));
    watch.Reset();
    EXPECT_EQ(result.you, "LOSER!");
    EXPECT_EQ(result.opponent, "LOSER!");
    EXPECT_FALSE(result.disconnected);
    EXPECT_EQ(result.rounds, 1);
    EXPECT_EQ(result.winStreak, 0);
}

TEST_F(MatchRulesTest, TheStartIndexIsNeverOneOfTheLastTwoPoints) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::Spawning; }));
    peer->autoReady = false;
    for (int i = 0; i < 60; ++i) {
        // Each time as the state machine comes to it: from the decision of a round.
        manager->match().GameState = NS::Deciding;
        manager->match().UpdateNetworkingGameState(NS::PrepareSpawn);
        const net::PropertyTable& room = rooms->client().RoomProperties();
        const auto* name = room.Get("c")->AsString();
        ASSERT_NE(name, nullptr);
        Course* course = SpawnManager::Instance->GetCourseByName(*name);
        ASSERT_NE(course, nullptr) << *name;
        const auto z = room.Get("z")->AsInt();
        ASSERT_TRUE(z);
        EXPECT_GE(*z, 0);
        EXPECT_LT(*z, static_cast<std::int64_t>(course->_positions.size()) - 2) << *name;
    }
}

TEST_F(MatchRulesTest, TheOtherPlayersIngredientIsACopyWithNoPhysicsUnseenUntilItsFirstValue) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::Spawning; }));
    // The other device makes its ingredient as the game would: one view for the root, one a link.
    engine::SceneObject* original =
        game->engine().templates().Find("Versus Templates")->FindChild("Cheese - Multi");
    ASSERT_NE(original, nullptr);
    const auto views = static_cast<std::uint32_t>(original->GetComponentsInChildren<net::NetworkView>(true).size());
    struct Root : net::ViewEndpoint {
        net::SyncMode syncMode() const override { return on ? net::SyncMode::Unreliable : net::SyncMode::Off; }
        void OnSerialize(net::StreamWriter& w) override {
            w.SendNext(1001.5f);
            w.SendNext(2.0f);
        }
        void OnDeserialize(net::StreamReader&, std::int32_t) override {}
        void OnRpc(const std::string&, std::int32_t, std::int32_t) override {}
        bool on = false;
    } root;
    const std::uint32_t id = peer->client.Instantiate("Cheese - Multi", {1000, 3, 0}, 0, views);
    peer->client.RegisterView(id, &root);
    auto copy = [&]() -> MultiplayerIngredient* {
        for (engine::SceneObject* o : game->engine().activeScene().RootObjects())
            if (auto* i = o->GetComponent<MultiplayerIngredient>(); i && !i->IsMine()) return i;
        return nullptr;
    };
    ASSERT_TRUE(Play([&] { return copy() != nullptr; }));
    PlayFor(0.3);
    MultiplayerIngredient* c = copy();
    ASSERT_TRUE(c->isPassiveCopy());
    engine::SceneObject& o = c->sceneObject();
    EXPECT_TRUE(o.GetComponentsInChildren<engine::Rigidbody2D>(true).empty());
    EXPECT_TRUE(o.GetComponentsInChildren<engine::Collider2D>(true).empty());
    EXPECT_TRUE(o.GetComponentsInChildren<engine::HingeJoint2D>(true).empty());
    EXPECT_TRUE(o.GetComponentsInChildren<Segment>(true).empty());
    EXPECT_FALSE(o.GetComponent<engine::LineRenderer>()->enabled()) << "unseen before the first value";
    root.on = true;
    ASSERT_TRUE(Play([&] { return o.GetComponent<engine::LineRenderer>()->enabled(); }));
    PlayFor(1.0);
    EXPECT_NEAR(o.transform().position().x, 1001.5f, 0.05f);
    EXPECT_NEAR(o.transform().position().y, 2.0f, 0.05f);
}

}  // namespace

namespace {

// The match answers for every ingredient of it, its own, the other device's copy and a clone of
// either; one that answers to no match takes no tap, and a lost one only goes from this screen.
TEST_F(MatchRulesTest, EveryIngredientOfTheMatchAnswersToItAndOneWithoutAMatchToNobody) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::PlayingRound && manager->match()._you.CurrentIngredient; }));
    engine::Ref<MultiplayerIngredient> mine = manager->match()._you.CurrentIngredient;
    EXPECT_EQ(mine->match(), &manager->match());
    engine::SceneObject* original =
        game->engine().templates().Find("Versus Templates")->FindChild("Cheese - Multi");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->GetComponent<MultiplayerIngredient>()->match(), nullptr) << "the template is no match's";
    const auto views = static_cast<std::uint32_t>(original->GetComponentsInChildren<net::NetworkView>(true).size());
    peer->client.Instantiate("Cheese - Multi", {1000, 3, 0}, 0, views);
    auto copy = [&]() -> MultiplayerIngredient* {
        for (engine::SceneObject* o : game->engine().activeScene().RootObjects())
            if (auto* i = o->GetComponent<MultiplayerIngredient>(); i && !i->IsMine()) return i;
        return nullptr;
    };
    ASSERT_TRUE(Play([&] { return copy() != nullptr; }));
    EXPECT_EQ(copy()->match(), &manager->match());
    engine::SceneObject* clone = engine::Instantiate(mine->sceneObject());
    EXPECT_EQ(clone->GetComponent<MultiplayerIngredient>()->match(), &manager->match());
    // Out of play at once: it would take the tap below as the match's own.
    clone->SetActive(false);
    engine::Destroy(clone);

    const std::uint32_t id = mine->SyncView->ViewId;
    ASSERT_TRUE(Play([&] { return peer->client.Objects().count(id) == 1; }));
    mine->SetMatch(nullptr);
    TapOwnHalf();
    EXPECT_FALSE(mine->hasChosenSpot());
    const net::Value* ready = Mine("r");
    const net::Value* state = Mine("x");
    EXPECT_FALSE(ready && ready->AsBool() == std::optional<bool>(true) && state &&
                 state->AsInt() == std::optional<std::int64_t>(static_cast<int>(NS::PlayingRound)))
        << "reported its choice to a match";
    mine->HandleKillCollider();
    EXPECT_TRUE(mine->sentResult());
    game->Frames(1);
    EXPECT_FALSE(mine) << "a lost one stays";
    PlayFor(0.3);
    EXPECT_EQ(peer->client.Objects().count(id), 1u) << "removed through a match it does not answer to";
}

TEST_F(MatchRulesTest, ASettledIngredientSendsItsLastPoseAndThenStreamsNoMore) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::PlayingRound && manager->match()._you.CurrentIngredient; }));
    MultiplayerIngredient* mine = manager->match()._you.CurrentIngredient.get();
    // The other device keeps the last values it was sent for each of our ingredient's views.
    struct Recorder : net::ViewEndpoint {
        std::vector<double> last;
        net::SyncMode syncMode() const override { return net::SyncMode::Off; }
        void OnSerialize(net::StreamWriter&) override {}
        void OnDeserialize(net::StreamReader& r, std::int32_t) override {
            last.clear();
            while (r.HasNext()) last.push_back(r.ReceiveNext().AsNumber().value_or(NAN));
        }
        void OnRpc(const std::string&, std::int32_t, std::int32_t) override {}
    };
    std::vector<net::NetworkView*> views = mine->sceneObject().GetComponentsInChildren<net::NetworkView>(true);
    ASSERT_GT(views.size(), 2u);
    std::vector<Recorder> recorders(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) peer->client.RegisterView(views[i]->ViewId, &recorders[i]);

    // Dropped over the bun; the other device chooses too, so the round goes on to the drop.
    float x = manager->match().yourInterface()->BottomBunAnchor->position().x;
    mine->transform().SetPosition({x, manager->match().yourInterface()->BottomBunAnchor->position().y + 1.5f, 0});
    TapOwnHalf();
    PeerReady(NS::PlayingRound);
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::Dropping; }));
    ASSERT_TRUE(Play([&] { return mine->sentResult(); }));
    ASSERT_EQ(rooms->client().LocalPlayer()->Get("s")->AsBool(), std::optional<bool>(true)) << "it landed";

    for (net::NetworkView* view : views) EXPECT_EQ(view->Synchronization, net::SyncMode::Off);
    // Each link's pose as the other device last heard it is (once it has come) where the link
    // lies now.
    auto heard = [&](std::size_t i) {
        const engine::Vec3 p = views[i]->transform().position();
        return recorders[i].last.size() >= 2 && std::fabs(recorders[i].last[0] - p.x) < 1e-4 &&
               std::fabs(recorders[i].last[1] - p.y) < 1e-4;
    };
    Play([&] {
        for (std::size_t i = 0; i < views.size(); ++i)
            if (views[i] != mine->SyncView.get() && !heard(i)) return false;
        return true;
    });
    int links = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (views[i] == mine->SyncView.get()) continue;
        ++links;
        const engine::Vec3 p = views[i]->transform().position();
        ASSERT_GE(recorders[i].last.size(), 2u) << "link " << i << " never streamed";
        EXPECT_NEAR(recorders[i].last[0], p.x, 1e-4) << "link " << i;
        EXPECT_NEAR(recorders[i].last[1], p.y, 1e-4) << "link " << i;
    }
    EXPECT_GT(links, 0);
    for (std::size_t i = 0; i < views.size(); ++i) peer->client.UnregisterView(views[i]->ViewId);
}

}  // namespace

namespace {

TEST_F(MatchRulesTest, StreamedLinkPosesAreBoundedAsTheRootIs) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::Spawning; }));
    engine::SceneObject* original =
        game->engine().templates().Find("Versus Templates")->FindChild("Cheese - Multi");
    ASSERT_NE(original, nullptr);
    const auto views = static_cast<std::uint32_t>(original->GetComponentsInChildren<net::NetworkView>(true).size());
    ASSERT_GT(views, 2u);
    // The other device streams a good root and links whose pose carries `bad` as its y.
    struct Stream : net::ViewEndpoint {
        bool link = false;
        double* bad = nullptr;
        int* sends = nullptr;
        net::SyncMode syncMode() const override { return net::SyncMode::Unreliable; }
        void OnSerialize(net::StreamWriter& w) override {
            w.SendNext(1000.5f);
            if (!link) {
                w.SendNext(2.0f);
                return;
            }
            w.SendNext(*bad);
            w.SendNext(0.0f);
            ++*sends;
        }
        void OnDeserialize(net::StreamReader&, std::int32_t) override {}
        void OnRpc(const std::string&, std::int32_t, std::int32_t) override {}
    };
    double bad = 0;
    int sends = 0;
    std::vector<Stream> streams(views);
    const std::uint32_t id = peer->client.Instantiate("Cheese - Multi", {1000, 3, 0}, 0, views);
    for (std::uint32_t i = 0; i < views; ++i) {
        streams[i].link = i > 0;
        streams[i].bad = &bad;
        streams[i].sends = &sends;
        peer->client.RegisterView(id + i, &streams[i]);
    }
    auto copy = [&]() -> MultiplayerIngredient* {
        for (engine::SceneObject* o : game->engine().activeScene().RootObjects())
            if (auto* i = o->GetComponent<MultiplayerIngredient>(); i && !i->IsMine()) return i;
        return nullptr;
    };
    ASSERT_TRUE(Play([&] { return copy() != nullptr; }));
    const double cases[] = {3e38, -3e38, 2e6, INFINITY, -INFINITY, NAN};
    for (double value : cases) {
        SCOPED_TRACE(value);
        bad = value;
        sends = 0;
        float worst = 0;
        // Every frame while the other device sends a good many of them.
        // The copy's root and every link under it.
        std::function<void(engine::Transform&)> look = [&](engine::Transform& t) {
            const float y = t.position().y;
            if (!std::isfinite(y) || std::fabs(y) > std::fabs(worst)) worst = std::isfinite(y) ? y : INFINITY;
            for (engine::Transform* child : t.children()) look(*child);
        };
        ASSERT_TRUE(Play([&] {
            look(copy()->transform());
            return sends >= 20;
        }));
        ASSERT_TRUE(Delivered());
        look(copy()->transform());
        EXPECT_LE(std::fabs(worst), net::NetworkStream::MAX_COORDINATE) << "a link went to " << worst;
    }
    for (std::uint32_t i = 0; i < views; ++i) peer->client.UnregisterView(id + i);
}

// However our ingredient is lost, it leaves the other player's screen as it leaves ours. The
// parameter: the watch began (a contact), so it gives up at its time limit; else it met nothing.
class LostIngredientTest : public MatchRulesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LostIngredientTest, ALostIngredientLeavesTheOtherPlayersScreenToo) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::PlayingRound && manager->match()._you.CurrentIngredient; }));
    engine::Ref<MultiplayerIngredient> mine = manager->match()._you.CurrentIngredient;
    const std::uint32_t id = mine->SyncView->ViewId;
    ASSERT_TRUE(Play([&] { return peer->client.Objects().count(id) == 1; }));
    // Far above everything, wide of the stack: it falls through the whole watch.
    mine->transform().SetPosition(mine->transform().position() + engine::Vec3{12, 5000, 0});
    TapOwnHalf();
    PeerReady(NS::PlayingRound);
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::Dropping; }));
    if (GetParam()) mine->StartStabilizing();
    ASSERT_TRUE(Play([&] { return Mine("s")->AsBool() == std::optional<bool>(false) && Mine("r")->AsBool() == std::optional<bool>(true); }));
    ASSERT_TRUE(Delivered());
    EXPECT_EQ(peer->client.Objects().count(id), 0u) << "still on the other player's screen";
}

INSTANTIATE_TEST_SUITE_P(HowItWasLost, LostIngredientTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AtTheTimeLimit" : "MetNothing"; });

TEST_F(MatchRulesTest, PlayAgainAfterARandomMatchSearchesAgainWithoutAnotherPress) {
    ASSERT_TRUE(Play([&] { return manager->match().GameState == NS::PlayingRound && manager->match()._you.CurrentIngredient; }));
    auto& mine = manager->match()._you.CurrentIngredient->transform();
    mine.SetPosition({mine.position().x + 12, mine.position().y, 0});
    TapOwnHalf();
    PeerReady(NS::PlayingRound);
    ASSERT_TRUE(Play([&] { return peer->last == NS::Dropping; }));
    peer->client.SetLocalPlayerProperties({{"s", false}});
    PeerReady(NS::Dropping);
    ASSERT_TRUE(Play([&] { return manager->match().gameFinished(); }));
    MutiplayerInterface* half = manager->match().yourInterface();
    ASSERT_TRUE(Play([&] { return half->_endButtonsGroup->interactable && half->_endButtonsGroup->alpha == 1; }));
    const std::string old = rooms->client().RoomName();
    engine::Rect r = engine::RectTransform::Of(*half->_playAgainButton).worldRect();
    game->input().ClickNow({r.x + r.width / 2, r.y + r.height / 2});
    game->Frames(3);
    EXPECT_FALSE(manager->match().matchRunning());
    EXPECT_TRUE(MultiplayerManager::InMultiplayer);
    EXPECT_EQ(manager->lobby().content(), MultiplayerContent::JoiningRandom);
    EXPECT_TRUE(manager->lobby()._group->interactable);
    // Nothing more is pressed: it leaves the room and searches again by itself.
    ASSERT_TRUE(Play([&] { return rooms->client().InRoom() && rooms->client().RoomName() != old; }));
    EXPECT_EQ(manager->lobby().content(), MultiplayerContent::JoiningRandom);
}

}  // namespace
