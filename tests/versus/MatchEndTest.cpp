// SPDX-License-Identifier: MIT
// The end of a match and what players do there, on the real main scene, headless, as the guest of
// a friend room whose host is a second client of this process speaking the wire format by hand:
// the host's state calls are sent as the test says, valid or not, and it leaves when told to.
#include <gtest/gtest.h>

#include <cmath>

#include "game/presentation/ThemeManager.h"
#include "game/progression/SaveManager.h"
#include "game/round/Course.h"
#include "game/round/SpawnManager.h"
#include "game/scene/VersusSceneBuilder.h"
#include "game/versus/MultiplayerManager.h"
#include "game/versus/MutiplayerInterface.h"
#include "platform/engine/Scene.h"
#include "platform/net/RoomClient.h"
#include "platform/net/ViewEndpoint.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/versus/VersusSceneTest.h"

using NS = NetworkingGameState;
using MI = MutiplayerInterface;

namespace {

constexpr const char* CODE = "WXYZ";

// The friend who made the code: the room's host, who calls each state when the test says.
class FriendHost : public net::RoomCallbacks, public net::ViewEndpoint {
public:
    explicit FriendHost(const net::ServerAddress& server) {
        client.AddListener(this);
        client.RegisterView(1, this);
        client.Connect(server);
    }
    ~FriendHost() override { client.Disconnect(); }

    void OnConnectedToMaster() override {
        if (!left) client.JoinOrCreateRoom(VersusLobby::FriendRoomName(CODE));
    }
    void OnPlayerEnteredRoom(const net::PlayerHandle&) override { ++entered; }
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    void OnRpc(const std::string&, std::int32_t state, std::int32_t) override {
        client.SetLocalPlayerProperties({{"x", state}, {"r", false}});
    }

    void Call(NS state) { client.Rpc(1, "SendUpdateGameState", static_cast<std::int32_t>(state)); }
    void Leave() {
        left = true;
        client.LeaveRoom();
    }
    // The guest's last ready report, as this device has it.
    std::optional<std::int64_t> GuestReadyIn() const {
        for (const net::PlayerHandle& p : client.PlayerList())
            if (!p->isLocal && p->Get("r") && p->Get("r")->AsBool() == std::optional<bool>(true))
                return p->Get("x") ? p->Get("x")->AsInt() : std::nullopt;
        return std::nullopt;
    }

    net::RoomClient client;
    int entered = 0;
    bool left = false;
};

class MatchEndTest : public VersusSceneTest {
protected:
    void SetUp() override {
        VersusSceneTest::SetUp();
        if (HasFatalFailure()) return;
        host = std::make_unique<FriendHost>(address);
        ASSERT_TRUE(Play([&] { return host->client.InRoom(); }));
        if (SaveManager::Instance) SaveManager::Instance->SaveData.WinStreak = STREAK;
    }
    void TearDown() override {
        ThemeManager::CurrentTheme = _theme;
        VersusSceneTest::TearDown();
    }
    net::RoomClient* secondClient() override { return host ? &host->client : nullptr; }
    void ReleaseSecond() override { host.reset(); }

    // The player types the friend's code; the host starts the match when they come in.
    void JoinAndStart() {
        manager->lobby().VsFriendButtonClicked();
        manager->lobby()._codeInput->SetText("wxYZ");
        manager->lobby().JoinFriendRoomClicked();
        ASSERT_TRUE(Play([&] { return host->entered > 0; }));
        host->Call(NS::Starting);
        host->client.SetRoomOpen(false);
        ASSERT_TRUE(Play([&] { return manager->match().matchRunning() && manager->match().GameState == NS::Starting; }));
    }
    // One round, the host calling every state of it at once, in order, as the state machine
    // goes (the service keeps them in that order), up to `last`: PlayingRound, or what follows
    // Deciding.
    void OneRound(bool hostSettles, NS last) {
        Course* course = SpawnManager::Instance->GetNextCourse();
        ASSERT_NE(course, nullptr);
        host->client.SetRoomProperties({{"i", 1}, {"c", course->sceneObject().name()}, {"z", 0}});
        for (NS s : {NS::PrepareSpawn, NS::Spawning, NS::PlayingRound}) host->Call(s);
        if (last != NS::PlayingRound) {
            host->Call(NS::Dropping);
            host->client.SetLocalPlayerProperties({{"s", hostSettles}});
            host->Call(NS::Deciding);
            host->Call(last);
        }
        ASSERT_TRUE(Play([&] { return manager->match().GameState == last; }));
    }
    // To the end screen's buttons: the guest's ingredient never had the time to land, so it lost.
    void PlayToEnd() {
        JoinAndStart();
        OneRound(true, NS::EndGame);
        ASSERT_TRUE(manager->match().gameFinished());
        ASSERT_TRUE(Play([&] { return mine()->_endButtonsGroup->interactable && mine()->_endButtonsGroup->alpha == 1; }));
    }

    MI* mine() const { return manager->match().yourInterface(); }
    MI* theirs() const { return manager->match().opponentInterface(); }
    int Halves() const {
        int n = 0;
        for (engine::SceneObject* o : game->engine().activeScene().RootObjects())
            if (o->GetComponent<MI>() && !o->pendingDestroy()) ++n;
        return n;
    }
    int Streak() const { return SaveManager::Instance ? SaveManager::Instance->SaveData.WinStreak : -1; }
    // A player's press on a control: where it is drawn, through the interface's own ray-cast.
    void Press(engine::SceneObject* control) {
        ASSERT_NE(control, nullptr);
        engine::Rect r = engine::RectTransform::Of(*control).worldRect();
        game->input().ClickNow({r.x + r.width / 2, r.y + r.height / 2});
        game->Frames(3);
    }
    engine::SceneObject* MenuButton() const { return mine()->_menuButton.get(); }
    bool BackOnMainMenu() const {
        return !MultiplayerManager::InMultiplayer && !manager->match().inMatch() && Halves() == 0 &&
               !manager->match()._multiplayerOverlay->activeSelf() && !rooms->client().InRoom();
    }

    static constexpr int STREAK = 5;
    std::unique_ptr<FriendHost> host;
    Theme _theme = ThemeManager::CurrentTheme;
};

TEST_F(MatchEndTest, AFriendRematchWaitsForBothThenStartsANewMatchFromNothing) {
    PlayToEnd();
    EXPECT_EQ(mine()->resultText(), MI::LOSER);
    EXPECT_EQ(Streak(), 0);
    Press(mine()->_playAgainButton.get());
    EXPECT_TRUE(mine()->waitingForFriend());
    EXPECT_FALSE(mine()->_endButtonsGroup->interactable);
    ASSERT_TRUE(Play([&] { return host->GuestReadyIn() == static_cast<int>(NS::EndGame); }));
    host->Call(NS::RestartGame);
    ASSERT_TRUE(Play([&] { return host->GuestReadyIn() == static_cast<int>(NS::RestartGame); }));
    EXPECT_EQ(Halves(), 0) << "the old stacks go";
    host->Call(NS::Starting);
    ASSERT_TRUE(Play([&] { return manager->match().matchRunning() && manager->match().GameState == NS::Starting; }));
    EXPECT_EQ(Halves(), 2);
    EXPECT_FALSE(manager->match().gameFinished());
    EXPECT_EQ(manager->match()._round, 0);
    EXPECT_FALSE(mine()->waitingForFriend());
    // And it is played as the first was.
    OneRound(false, NS::EndGame);
    EXPECT_EQ(manager->match()._round, 1);
    EXPECT_TRUE(manager->match().gameFinished());
}

// Every wait ends when the friend goes, however they go and wherever the guest stands.
TEST_F(MatchEndTest, TheFriendLeavingEndsEveryWait) {
    enum class At { EndScreen, WaitingForRematch, BetweenRestartAndStarting };
    struct Case {
        const char* what;
        At at;
        bool quits;  // the host's game stops (else it presses MENU, which leaves the room)
    };
    const Case cases[] = {
        {"MENU while the guest waits for the rematch", At::WaitingForRematch, false},
        {"quits while the guest waits for the rematch", At::WaitingForRematch, true},
        {"MENU while the guest looks at the end screen", At::EndScreen, false},
        {"MENU between the rematch's RestartGame and its Starting", At::BetweenRestartAndStarting, false},
        {"quits between the rematch's RestartGame and its Starting", At::BetweenRestartAndStarting, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!host) {
            host = std::make_unique<FriendHost>(address);
            ASSERT_TRUE(Play([&] { return host->client.InRoom(); }));
            manager->lobby().StartMultiplayer();
            ASSERT_TRUE(Play([&] { return manager->lobby().content() == MultiplayerContent::Initialized; }));
        }
        if (SaveManager::Instance) SaveManager::Instance->SaveData.WinStreak = STREAK;
        PlayToEnd();
        if (HasFatalFailure()) return;
        if (c.at != At::EndScreen) {
            Press(mine()->_playAgainButton.get());
            ASSERT_TRUE(mine()->waitingForFriend());
            ASSERT_TRUE(Play([&] { return host->GuestReadyIn() == static_cast<int>(NS::EndGame); }));
        }
        if (c.at == At::BetweenRestartAndStarting) {
            host->Call(NS::RestartGame);
            ASSERT_TRUE(Play([&] { return host->GuestReadyIn() == static_cast<int>(NS::RestartGame); }));
        }
        const int streak = Streak();
        if (c.quits) {
            host.reset();
        } else {
            host->Leave();
        }
        if (c.at == At::BetweenRestartAndStarting) {
            // No rematch can begin: back to the main menu, out of the room.
            ASSERT_TRUE(Play([&] { return BackOnMainMenu(); }));
        } else {
            ASSERT_TRUE(Play([&] { return !mine()->messageText().empty() || theirs()->messageText() != ""; }));
            EXPECT_FALSE(mine()->waitingForFriend());
            EXPECT_EQ(theirs()->messageText(), MI::OPPONENT_LEFT);
            EXPECT_EQ(mine()->messageText(), "");
            // The match's results stand.
            EXPECT_EQ(mine()->resultText(), MI::LOSER);
            EXPECT_EQ(theirs()->resultText(), MI::WINNER);
            EXPECT_EQ(Streak(), streak);
            ASSERT_TRUE(Play([&] { return mine()->_endButtonsGroup->interactable; }));
            EXPECT_FALSE(mine()->_playAgainButton->activeSelf()) << "nobody is left to play again with";
            Press(MenuButton());
            ASSERT_TRUE(Play([&] { return BackOnMainMenu(); }));
        }
        if (host) {
            host.reset();
            PlayFor(0.2);
        }
    }
}

TEST_F(MatchEndTest, MenuAfterAMatchGoesBackToTheGameWithTheStreakKept) {
    PlayToEnd();
    const int streak = Streak();
    Press(MenuButton());
    ASSERT_TRUE(Play([&] { return BackOnMainMenu(); }));
    for (auto& part : manager->match()._objectsToDisableForMulti)
        if (part) {
            EXPECT_TRUE(part->activeSelf()) << part->name();
        }
    EXPECT_EQ(Streak(), streak);
    EXPECT_FALSE(manager->lobby()._group->interactable);
    // The friend sees this player go.
    ASSERT_TRUE(Play([&] { return host->client.PlayerList().size() == 1; }));
}

// The host's calls are obeyed only as the state machine goes; one match begun, no round played,
// changes no streak.
TEST_F(MatchEndTest, StateCallsOutOfTheStateMachineAreRefusedAndAnUnplayedMatchCountsForNothing) {
    struct Case {
        const char* what;
        std::function<void(FriendHost&)> act;
    };
    const Case cases[] = {
        {"a second Starting in the middle of the match", [](FriendHost& h) { h.Call(NS::Starting); }},
        {"EndGame at once, with no round played", [](FriendHost& h) { h.Call(NS::EndGame); }},
        {"Deciding before the round is on", [](FriendHost& h) { h.Call(NS::Deciding); }},
        {"RestartGame in the middle of the match", [](FriendHost& h) { h.Call(NS::RestartGame); }},
    };
    JoinAndStart();
    int ended = 0;
    auto watch = MultiplayerManager::OnMatchEnded.Subscribe([&](const VersusMatchResult&) { ++ended; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(*host);
        // A mark the host sets after the call: once the guest has it, it has had the call.
        host->client.SetLocalPlayerProperties({{"t", 1}});
        ASSERT_TRUE(Seen("t", 1));
        EXPECT_EQ(manager->match().GameState, NS::Starting);
        EXPECT_EQ(Halves(), 2);
        EXPECT_EQ(Streak(), STREAK);
        EXPECT_FALSE(manager->match().gameFinished());
        host->client.SetLocalPlayerProperties({{"t", 0}});
        ASSERT_TRUE(Seen("t", 0));
    }
    EXPECT_EQ(ended, 0);
    // The host goes before any round was on: the guest wins by it, but nothing was played.
    host->Leave();
    ASSERT_TRUE(Play([&] { return ended == 1; }));
    watch.Reset();
    EXPECT_EQ(Streak(), STREAK);
    EXPECT_EQ(Halves(), 2);
}

// What each half says when the match ends other than by its rounds.
TEST_F(MatchEndTest, EachHalfSaysWhatHappenedToWhom) {
    struct Case {
        const char* what;
        bool ownConnection;  // else the host leaves
        const char* yourResult;
        const char* theirResult;
        const char* yourMessage;
        const char* theirMessage;
        int streak;
    };
    const Case cases[] = {
        {"the opponent leaves mid-round", false, MI::WINNER, MI::LOSER, "", MI::OPPONENT_LEFT, STREAK + 1},
        {"this player's own connection goes", true, "", "", MI::CONNECTION_LOST, "", STREAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!host) {
            host = std::make_unique<FriendHost>(address);
            ASSERT_TRUE(Play([&] { return host->client.InRoom(); }));
            manager->lobby().StartMultiplayer();
            ASSERT_TRUE(Play([&] { return manager->lobby().content() == MultiplayerContent::Initialized; }));
        }
        if (SaveManager::Instance) SaveManager::Instance->SaveData.WinStreak = STREAK;
        VersusMatchResult result;
        auto watch = MultiplayerManager::OnMatchEnded.Subscribe([&](const VersusMatchResult& r) { result = r; });
        JoinAndStart();
        OneRound(true, NS::PlayingRound);
        if (HasFatalFailure()) return;
        if (c.ownConnection)
            rooms->client().Disconnect();
        else
            host->Leave();
        ASSERT_TRUE(Play([&] { return manager->match().gameFinished(); }));
        ASSERT_TRUE(Play([&] { return mine()->_endButtonsGroup->interactable; }));
        watch.Reset();
        EXPECT_EQ(mine()->resultText(), c.yourResult);
        EXPECT_EQ(theirs()->resultText(), c.theirResult);
        EXPECT_EQ(mine()->messageText(), c.yourMessage);
        EXPECT_EQ(theirs()->messageText(), c.theirMessage);
        EXPECT_EQ(result.connectionLost, c.ownConnection);
        EXPECT_TRUE(result.disconnected);
        EXPECT_EQ(Streak(), c.streak);
        Press(MenuButton());
        ASSERT_TRUE(Play([&] { return !MultiplayerManager::InMultiplayer && Halves() == 0; }));
        host.reset();
        PlayFor(0.2);
    }
}

TEST_F(MatchEndTest, LightThemeTurnsTheSplitScreensTextsAndMarksBlackAndDarkKeepsTheirColours) {
    auto isBlack = [&](const engine::Color& c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1; };
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        SCOPED_TRACE(theme == Theme::Light ? "Light" : "Dark");
        if (!host) {
            host = std::make_unique<FriendHost>(address);
            ASSERT_TRUE(Play([&] { return host->client.InRoom(); }));
            manager->lobby().StartMultiplayer();
            ASSERT_TRUE(Play([&] { return manager->lobby().content() == MultiplayerContent::Initialized; }));
        }
        ThemeManager::CurrentTheme = theme;
        JoinAndStart();
        for (MI* half : {mine(), theirs()}) {
            EXPECT_EQ(isBlack(half->_playerName->color), theme == Theme::Light);
            EXPECT_EQ(isBlack(half->_winLoseText->color), theme == Theme::Light);
            ASSERT_FALSE(half->_imagesToRecolor.empty());
            for (auto& image : half->_imagesToRecolor) EXPECT_EQ(isBlack(image->color), theme == Theme::Light);
            // Shown later: the template's colour, in either theme.
            auto* later = half->_disconnectedMessage->GetComponent<engine::Text>();
            EXPECT_FALSE(isBlack(later->color));
        }
        host->Leave();
        ASSERT_TRUE(Play([&] { return manager->match().gameFinished(); }));
        manager->lobby().EndGameMenuClicked();
        ASSERT_TRUE(Play([&] { return Halves() == 0; }));
        host.reset();
        PlayFor(0.2);
    }
}

// After the end screen's camera move a drag scrolls the half it began on, and only that one.
TEST_F(MatchEndTest, ASwipeScrollsOnlyTheHalfItBeganOnAndOnlyOnTheEndScreen) {
    JoinAndStart();
    auto drag = [&](float fromY, float toY) {
        const engine::Vec3 a = mine()->transform().position(), b = theirs()->transform().position();
        const float x = engine::Screen::width / 2.0f, h = static_cast<float>(engine::Screen::height);
        game->input().Drag(game->input().frame(), {x, h * fromY}, {x, h * toY}, 8);
        game->Frames(20);
        return std::pair{mine()->transform().position().y != a.y, theirs()->transform().position().y != b.y};
    };
    // During the match nothing scrolls.
    EXPECT_EQ(drag(0.10f, 0.35f), std::pair(false, false));
    EXPECT_EQ(drag(0.60f, 0.90f), std::pair(false, false));
    OneRound(true, NS::EndGame);
    ASSERT_TRUE(Play([&] { return mine()->_endButtonsGroup->interactable; }));
    struct Case {
        const char* what;
        float fromY, toY;  // fractions of the screen's height, from the bottom
        bool yours, opponents;
    };
    const Case cases[] = {
        {"up on the bottom half", 0.10f, 0.35f, true, false},
        {"down on the bottom half", 0.40f, 0.15f, true, false},
        {"up on the top half", 0.60f, 0.90f, false, true},
        {"down on the top half", 0.90f, 0.60f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drag(c.fromY, c.toY), std::pair(c.yours, c.opponents));
    }
}

TEST_F(MatchEndTest, TheRightStickAndPageKeysScrollAHalfAsASwipeWould) {
    JoinAndStart();
    auto& in = game->input();
    in.GamepadAdded(in.frame(), 4);
    game->Frames(1);
    // Held for a third of a second; `upper` holds LB (and Shift for the keys) with it.
    auto hold = [&](bool stick, float push, bool upper) {
        const float a = mine()->transform().position().y, b = theirs()->transform().position().y;
        int64_t f = in.frame();
        if (upper) {
            in.GamepadButtonDown(f, 4, engine::GamepadButton::LeftShoulder);
            in.KeyDown(f, engine::Key::LeftShift);
        }
        if (stick) {
            in.GamepadAxis(f + 1, 4, engine::GamepadAxis::RightY, push);
            in.GamepadAxis(f + 21, 4, engine::GamepadAxis::RightY, 0);
        } else {
            engine::Key key = push > 0 ? engine::Key::PageUp : engine::Key::PageDown;
            in.KeyDown(f + 1, key);
            in.KeyUp(f + 21, key);
        }
        in.GamepadButtonUp(f + 22, 4, engine::GamepadButton::LeftShoulder);
        in.KeyUp(f + 22, engine::Key::LeftShift);
        game->Frames(30);
        auto moved = [](float before, float after) { return after > before ? 1 : after < before ? -1 : 0; };
        return std::pair{moved(a, mine()->transform().position().y), moved(b, theirs()->transform().position().y)};
    };
    // During the match nothing scrolls.
    EXPECT_EQ(hold(true, 1, false), std::pair(0, 0));
    OneRound(true, NS::EndGame);
    ASSERT_TRUE(Play([&] { return mine()->_endButtonsGroup->interactable; }));
    game->Frames(60);  // the cameras have come to rest
    struct Case {
        const char* what;
        bool stick;
        float push;
        bool upper;
        std::pair<int, int> moved;  // your half, the opponent's: -1 down, 1 up (the finger's way)
    };
    const Case cases[] = {
        {"stick up", true, 1, false, {1, 0}},
        {"stick down", true, -1, false, {-1, 0}},
        {"stick barely pushed", true, 0.1f, false, {0, 0}},
        {"stick up with LB", true, 1, true, {0, 1}},
        {"Page Up", false, 1, false, {1, 0}},
        {"Shift and Page Down", false, -1, true, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::pair<int, int> got = hold(c.stick, c.push, c.upper);
        // The way a half moves is the swipe's; which half, and whether at all, is the case's.
        EXPECT_EQ(std::pair(got.first != 0, got.second != 0), std::pair(c.moved.first != 0, c.moved.second != 0));
        auto up = [](int moved) { return moved > 0; };
        if (c.moved.first) {
            EXPECT_EQ(up(got.first), up(c.moved.first));
        }
        if (c.moved.second) {
            EXPECT_EQ(up(got.second), up(c.moved.second));
        }
    }
}

// The nickname the other player sees.
TEST_F(MatchEndTest, TheNicknameComesFromTheStoredNameThenTheProfileThenPlayer) {
    using storage::SettingsStore;
    struct Case {
        const char* what;
        std::optional<std::string> stored;  // the "Username" setting
        std::string service;                // the nickname the client already has
        std::string profile;                // SaveData.Name
        std::string expected;
    };
    const Case cases[] = {
        {"nothing anywhere", std::nullopt, "", "", "Player"},
        {"only the profile's name", std::nullopt, "", "Ann", "Ann"},
        {"a stored name wins over the profile's", std::string("Bea"), "", "Ann", "Bea"},
        {"a stored name wins over the client's", std::string("Bea"), "Cid", "Ann", "Bea"},
        {"the client's own name stays", std::nullopt, "Cid", "Ann", "Cid"},
        {"a stored empty name is never sent", std::string(""), "", "Ann", "Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            SettingsStore::SetString(VersusLobby::USERNAME_KEY, *c.stored);
        else
            SettingsStore::DeleteKey(VersusLobby::USERNAME_KEY);
        rooms->client().SetNickName(c.service);
        SaveManager::Instance->SaveData.Name = c.profile;
        manager->lobby().OnConnectedToMaster();
        EXPECT_EQ(rooms->client().NickName(), c.expected);
        EXPECT_EQ(manager->lobby()._usernameText->text, c.expected);
    }
    // The editor: what is typed is shown, sent and stored; nothing typed is "Player".
    for (const std::string& typed : {std::string("Dot"), std::string()}) {
        manager->lobby().ChangeUsername();
        EXPECT_EQ(manager->lobby()._usernameInput->text(), rooms->client().NickName());
        manager->lobby()._usernameInput->SetText(typed);
        manager->lobby().SetUsername();
        const std::string expected = typed.empty() ? "Player" : typed;
        EXPECT_EQ(rooms->client().NickName(), expected);
        EXPECT_EQ(manager->lobby()._usernameText->text, expected);
        EXPECT_EQ(SettingsStore::GetString(VersusLobby::USERNAME_KEY), expected);
    }
    // The other player sees it in the half's label.
    JoinAndStart();
    for (const net::PlayerHandle& p : host->client.PlayerList())
        if (!p->isLocal) {
            EXPECT_EQ(p->nickName, "Player");
        }
    EXPECT_EQ(mine()->_playerName->text, "Player (You)");
}

}  // namespace
