// SPDX-License-Identifier: MIT
// The real main scene, headless, driven through its screen the way a player drives it.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/HeadlessGame.h"
#include "tests/app/SceneChecks.h"
#include "game/presentation/AmbianceManager.h"
#include "game/scene/ContinueSceneBuilder.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/services/AdManager2.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Time.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

using testsupport::HeadlessGame;
using engine::SceneObject;

namespace {

class MainSceneTest : public SceneChecks {
protected:
    // A press and release on the middle of the control, as a finger makes it: whatever is drawn
    // over the control there takes the press instead.
    static void Press(HeadlessGame& g, const char* name) {
        SceneObject* control = Find(g, name);
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(Shown(g, name)) << name << " is not on screen";
        engine::Rect r = engine::RectTransform::Of(*control).worldRect();
        g.input().ClickNow({r.x + r.width / 2, r.y + r.height / 2});
        g.Frames(2);
    }
    static int Plays(const char* clip) {
        int n = 0;
        for (const auto& r : audio::AudioDevice::Current()->recentPlays()) n += r.clipName == clip;
        return n;
    }
    // Exactly the main menu: nothing of a game, its end or its pause is left over it.
    static void ExpectOnlyTheMainMenu(HeadlessGame& g) {
        EXPECT_EQ(g.game().State, GameState::MainMenu);
        EXPECT_EQ(engine::Time::timeScale, 1.0f);
        g.Frames(40);  // the menu slides back in
        EXPECT_TRUE(Shown(g, "MainMenu"));
        EXPECT_TRUE(Shown(g, InterfaceBuilder::PLAY_BUTTON));
        for (const char* gone : {"PauseMenu", "EndMenu", ContinueSceneBuilder::CONTINUE_SCREEN, "Hud"})
            EXPECT_FALSE(Shown(g, gone)) << gone << " is still up";
        // Whatever the continue screen put aside is back, for the next game.
        for (const char* name : ContinueSceneBuilder::HIDDEN_WHILE_OPEN)
            EXPECT_TRUE(Find(g, name)->activeSelf()) << name;
        // And the next game runs.
        Press(g, InterfaceBuilder::PLAY_BUTTON);
        EXPECT_EQ(g.game().State, GameState::PlayerTurn);
        EXPECT_EQ(engine::Time::timeScale, 1.0f);
        EXPECT_FALSE(Shown(g, "PauseMenu"));
        EXPECT_FALSE(Shown(g, "EndMenu"));
    }
};

// A new player gets the hint at the start of the first game, until the first drop, and never again
// in that run.
TEST_F(MainSceneTest, TheFirstGameShowsTheHintUntilTheFirstDrop) {
    HeadlessGame g;
    SceneObject* hint = Find(g, "TutorialHint");
    ASSERT_NE(hint, nullptr) << "the scene builds the hint";
    EXPECT_EQ(g.game()._tutorialObject.get(), hint);
    g.Frames(30);  // the game's layout comes in
    EXPECT_TRUE(Shown(g, "TutorialHint"));
    // It does not catch the tap it asks for.
    g.TapGameArea();
    EXPECT_EQ(g.game().State, GameState::Falling);
    EXPECT_FALSE(hint->activeInHierarchy());

    // Out through the pause menu, and a new game.
    g.input().KeyPressNow(engine::Key::Escape);
    g.Frames(2);
    Press(g, "PauseMenuButton");
    g.Frames(40);
    EXPECT_FALSE(hint->activeInHierarchy()) << "not on the menu";
    Press(g, InterfaceBuilder::PLAY_BUTTON);
    g.Frames(30);
    EXPECT_EQ(g.game().State, GameState::PlayerTurn);
    EXPECT_FALSE(hint->activeInHierarchy()) << "not in a later game";
}

// The back key on the end screen and on the continue screen opens the pause menu over them; its
// MENU leaves exactly the main menu, and nothing under the pause menu can be pressed meanwhile.
TEST_F(MainSceneTest, BackKeyThenMenuLeavesExactlyTheMainMenu) {
    struct Case {
        const char* where;
        bool endScreen;
    } cases[] = {{"end screen", true}, {"continue screen", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Fresh();
        HeadlessGame g;
        if (c.endScreen) {
            g.LoseTheGame();
            ASSERT_EQ(g.game().State, GameState::GameOver);
        } else {
            g.LoseTravelling();
            ASSERT_EQ(g.game().State, GameState::Continue);
        }
        g.Frames(30);
        g.input().KeyPressNow(engine::Key::Escape);
        g.Frames(2);
        ASSERT_EQ(engine::Time::timeScale, 0.0f);
        ASSERT_TRUE(Shown(g, "PauseMenu"));
        Press(g, "PauseMenuButton");
        ExpectOnlyTheMainMenu(g);
    }
}

// Resuming from there goes back to the screen it came from, which then works as before.
TEST_F(MainSceneTest, BackKeyThenResumeOnTheContinueScreenGoesOnWithTheGame) {
    HeadlessGame g;
    g.LoseTravelling();
    g.input().KeyPressNow(engine::Key::Escape);
    g.Frames(2);
    ASSERT_EQ(engine::Time::timeScale, 0.0f);
    // The decline sits under the pause menu's shade: a press there reaches the pause menu only.
    SceneObject* decline = Find(g, ContinueSceneBuilder::NO_THANKS_BUTTON);
    engine::Rect r = engine::RectTransform::Of(*decline).worldRect();
    g.input().ClickNow({r.x + r.width / 2, r.y + r.height / 2});
    g.Frames(2);
    EXPECT_EQ(g.game().State, GameState::Continue) << "nothing under the pause menu is pressed";
    Press(g, "ResumeButton");
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_TRUE(Shown(g, ContinueSceneBuilder::CONTINUE_SCREEN));
    Press(g, ContinueSceneBuilder::CONTINUE_BUTTON);
    EXPECT_EQ(g.game().State, GameState::PlayerTurn);
}

// The sound switch: switching off makes no sound at all, switching on clicks once.
TEST_F(MainSceneTest, SwitchingSoundOffIsSilent) {
    HeadlessGame g(true, HeadlessGame::Begin::MainMenu);
    Press(g, "SettingsButton");
    ASSERT_TRUE(Shown(g, "SettingsPanel"));
    int clicks = Plays("interface_click");
    Press(g, "SoundButton");
    ASSERT_EQ(storage::SettingsStore::GetInt("Sound", -1), 0);
    EXPECT_EQ(Plays("interface_click"), clicks) << "switching off clicked";
    Press(g, "SoundButton");
    ASSERT_EQ(storage::SettingsStore::GetInt("Sound", -1), 1);
    EXPECT_EQ(Plays("interface_click"), clicks + 1);
}

// The ambience starts at its own volume, and silent when the stored switch is off: never louder
// than it should be, not even before the first frame.
TEST_F(MainSceneTest, TheAmbienceStartsAtItsVolume) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound);
        HeadlessGame g(true, HeadlessGame::Begin::Nothing);
        storage::SettingsStore::SetInt("Sound", sound);
        g.LoadMainScene();
        const audio::PlayRecord* first = nullptr;
        for (const auto& r : audio::AudioDevice::Current()->recentPlays())
            if (r.clipName == "ambiance") {
                first = &r;
                break;
            }
        ASSERT_NE(first, nullptr) << "the ambience plays from the start";
        EXPECT_FLOAT_EQ(first->gain, sound ? AmbianceManager::AMBIANCE_VOLUME : 0.0f);
    }
}

}  // namespace
