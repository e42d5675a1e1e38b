// SPDX-License-Identifier: MIT
// The real main scene, headless, as a desktop player sees it: the menu's idle motion, the layout
// of a wide window, and a game that waits while its window is out of sight.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "testsupport/HeadlessGame.h"
#include "tests/app/SceneChecks.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/scene/MenuDressingBuilder.h"
#include "game/scene/SceneRegistry.h"
#include "game/scene/SkinScreensBuilder.h"
#include "game/scene/SplashScene.h"
#include "game/progression/SaveManager.h"
#include "platform/ui/Text.h"
#include "platform/engine/Time.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

using testsupport::HeadlessGame;
using engine::SceneObject;

namespace {

class DesktopSceneTest : public SceneChecks {
protected:
    // The screen's picture after a few drawn frames (the renderer's kept copies made).
    static std::shared_ptr<engine::Texture> Shot(HeadlessGame& g) {
        engine::Renderer::Get().SetEnabled(true);
        g.Frames(3);
        engine::Renderer::Get().SetEnabled(false);
        return g.display().Capture();
    }
    // Pixels that differ between two pictures inside a screen rectangle (y up, as the interface).
    static int Changed(const engine::Texture& a, const engine::Texture& b, engine::Rect area) {
        int n = 0;
        for (int y = static_cast<int>(area.y); y < static_cast<int>(area.yMax()); ++y)
            for (int x = static_cast<int>(area.x); x < static_cast<int>(area.xMax()); ++x) {
                int row = a.height() - 1 - y;
                engine::Color p = a.GetPixel(x, row), q = b.GetPixel(x, row);
                n += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 3 / 255.0f;
            }
        return n;
    }
    static engine::Rect AreaOf(HeadlessGame& g, const char* name) {
        SceneObject* o = Find(g, name);
        EXPECT_NE(o, nullptr) << name;
        return o ? engine::RectTransform::Of(*o).worldRect() : engine::Rect{};
    }
};

TEST_F(DesktopSceneTest, TheMenuMovesWhereItShouldAndStandsStillElsewhere) {
    HeadlessGame g(true, HeadlessGame::Begin::MainMenu);
    g.Frames(60);
    auto before = Shot(g);
    g.Frames(57);  // a second later
    auto after = Shot(g);
    // The title drifts, the background scrolls, the present rocks.
    EXPECT_GT(Changed(*before, *after, AreaOf(g, MenuDressingBuilder::TITLE)), 100);
    EXPECT_GT(Changed(*before, *after, AreaOf(g, "Present")), 10);
    EXPECT_GT(Changed(*before, *after, engine::Rect{0, 300, 40, 300}), 0);
    // The settings button has nothing that moves on it (inside its rounded corners, where the
    // background shows through).
    engine::Rect button = AreaOf(g, "SettingsButton");
    engine::Rect inside{button.x + button.width / 4, button.y + button.height / 4, button.width / 2,
                        button.height / 2};
    EXPECT_EQ(Changed(*before, *after, inside), 0);
}

TEST_F(DesktopSceneTest, AFreshStartShowsTheSplashThenTheMainMenu) {
    HeadlessGame g(true, HeadlessGame::Begin::Nothing);
    ASSERT_TRUE(g.engine().scenes().LoadScene(SceneRegistry::FIRST_SCENE));
    g.Frames(2);
    SceneObject* message = Find(g, SplashScene::SPLASH_TEXT);
    ASSERT_NE(message, nullptr) << "the run starts in the splash";
    EXPECT_EQ(message->GetComponent<engine::Text>()->text, "Preparing ingredients");
    int frames = 0;
    while (!GameManager::Instance && frames < 60 * 10) g.Frames(1), ++frames;
    ASSERT_NE(GameManager::Instance, nullptr) << "the main scene never came";
    g.Frames(2);
    EXPECT_EQ(g.game().State, GameState::MainMenu);
    EXPECT_EQ(Find(g, SplashScene::SPLASH_TEXT), nullptr) << "the splash is gone";
    EXPECT_NE(SaveManager::Instance, nullptr);
}

// The interface keeps its whole portrait column in any window, so the portrait sizes and scales
// hold in every shape: nothing is shrunk to make room, and the unlock screen's backdrop is never
// scaled away from the window's edges.
TEST_F(DesktopSceneTest, EveryWindowShapeKeepsThePortraitLayout) {
    const std::pair<int, int> sizes[] = {{540, 960}, {720, 960}, {1920, 1080}, {400, 933}};
    for (auto [w, h] : sizes) {
        Fresh();
        HeadlessGame g(true, HeadlessGame::Begin::MainMenu, w, h);
        auto& title = engine::RectTransform::Of(*Find(g, MenuDressingBuilder::TITLE));
        EXPECT_FLOAT_EQ(title.sizeDelta().x, 665.1f) << w << "x" << h;
        EXPECT_FLOAT_EQ(Find(g, "MainStage")->transform().localScale().x, 1);
        EXPECT_FLOAT_EQ(Find(g, SkinScreensBuilder::UNLOCK_SCREEN)->transform().localScale().x, 1);
        EXPECT_FLOAT_EQ(Find(g, "SafeArea")->transform().localScale().x, 1);
    }
}

TEST_F(DesktopSceneTest, AGameWaitsInThePauseMenuWhileItsWindowIsOutOfSight) {
    HeadlessGame g;  // a game, its first ingredient travelling
    g.Frames(30);
    ASSERT_EQ(g.game().State, GameState::PlayerTurn);
    g.input().ApplicationPause(g.input().frame(), true);  // minimised, or another window in front
    g.Frames(2);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(Shown(g, "PauseMenu"));
    // Seen again, it still waits for the player.
    g.input().ApplicationPause(g.input().frame(), false);
    g.Frames(30);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(Shown(g, "PauseMenu"));
    // Looking away again while paused leaves it paused (not resumed by a second toggle).
    g.input().ApplicationPause(g.input().frame(), true);
    g.Frames(2);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
}

TEST_F(DesktopSceneTest, OnTheMenuLookingAwayChangesNothing) {
    HeadlessGame g(true, HeadlessGame::Begin::MainMenu);
    g.input().ApplicationPause(g.input().frame(), true);
    g.Frames(2);
    g.input().ApplicationPause(g.input().frame(), false);
    g.Frames(2);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(Shown(g, "PauseMenu"));
}

}  // namespace
