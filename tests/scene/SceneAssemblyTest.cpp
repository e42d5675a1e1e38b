// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/round/ScoreManager.h"
#include "game/scene/GamesScreensBuilder.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/scene/VersusSceneBuilder.h"
#include "game/services/AdManager2.h"
#include "game/services/SocialManager.h"
#include "game/versus/MultiplayerManager.h"
#include "game/versus/VersusMatch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "testsupport/HeadlessGame.h"

namespace {

using testsupport::HeadlessGame;

engine::SceneObject* Find(HeadlessGame& g, const std::string& name) {
    if (engine::SceneObject* o = g.engine().activeScene().Find(name)) return o;
    return g.engine().persistentScene().Find(name);
}

}  // namespace

// The main scene's builders pass what they make on to the builders after them: a part one of them
// forgets to hand on is a control left greyed out or a single-player part left showing in a match.
TEST(SceneAssemblyTest, EachBuilderFindsWhatTheEarlierOnesMade) {
    HeadlessGame g(true, HeadlessGame::Begin::MainMenu);

    // What steps aside while a match runs: the interface, the main camera, the bottom bun, the drawn
    // path and the versus menu, in that order (the score has no canvas of its own beside the
    // interface).
    ASSERT_NE(MultiplayerManager::Instance, nullptr);
    std::vector<std::string> aside;
    for (const auto& part : MultiplayerManager::Instance->match()._objectsToDisableForMulti) {
        ASSERT_TRUE(part);
        aside.push_back(part->name());
    }
    EXPECT_EQ(aside, (std::vector<std::string>{InterfaceBuilder::CANVAS, "Main Camera", "BottomBun", "Course Path",
                                               VersusSceneBuilder::MENU_CANVAS}));
    EXPECT_EQ(Find(g, "Score Canvas"), nullptr);

    // The main menu's ways out start greyed out; each is made live by the screen it opens.
    for (const char* name : {"CustomizeButton", "DailyPrizeButton", "VersusButton", "LeaderboardsButton",
                             "AchievementsButton", InterfaceBuilder::UNLOCK_BUTTON}) {
        engine::SceneObject* o = Find(g, name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_NE(o->GetComponent<engine::Button>(), nullptr) << name;
        EXPECT_TRUE(o->GetComponent<engine::Button>()->interactable) << name;
    }
    engine::SceneObject* share = Find(g, "ShareButton");
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(share->GetComponent<engine::Button>()->interactable);

    // The continue screen hides the pause button while it is up.
    ASSERT_NE(AdManager2::Instance, nullptr);
    ASSERT_EQ(AdManager2::Instance->_objectsToDisableForContinueScreen.size(), 1u);
    EXPECT_EQ(AdManager2::Instance->_objectsToDisableForContinueScreen[0]->name(), InterfaceBuilder::PAUSE_BUTTON);
}

// RANKS and AWARDS reached through the social manager's Instance (the command line's --open, the
// rank notice) are the buttons' own: one manager holds the sign-in and the games screens as well as
// the share and rate panels.
TEST(SceneAssemblyTest, TheSocialManagerThatInstanceNamesOpensTheGamesScreens) {
    HeadlessGame g(true, HeadlessGame::Begin::MainMenu);
    ASSERT_NE(SocialManager::Instance, nullptr);
    EXPECT_NE(SocialManager::Instance->Sheet, nullptr);

    engine::SceneObject* login = Find(g, GamesScreensBuilder::LOGIN_MENU);
    ASSERT_NE(login, nullptr);
    ASSERT_FALSE(login->activeInHierarchy());
    SocialManager::Instance->ShowLeaderboards();  // signed out: the sign-in comes first
    g.Frames(2);
    EXPECT_TRUE(login->activeInHierarchy());
}
