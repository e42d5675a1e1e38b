// SPDX-License-Identifier: MIT
// The game in windows of every shape: the bot plays whole games in each, a resize re-lays the
// menu and the round out at once, and every modal screen catches the taps around its panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/GameSummary.h"
#include "game/round/GameManager.h"
#include "game/round/SpawnManager.h"
#include "game/scene/ContinueSceneBuilder.h"
#include "game/scene/GamesScreensBuilder.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/scene/RoundSceneBuilder.h"
#include "game/scene/ServicesSceneBuilder.h"
#include "game/scene/SkinScreensBuilder.h"
#include "game/shared/Helpers.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RawImage.h"
#include "tests/progression/MainSceneFixture.h"
#include "testsupport/HeadlessGame.h"

using engine::SceneObject;
using engine::Vec2;

namespace {

struct Size {
    int width, height;
};

std::string Name(Size s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

class WindowShapeTest : public skintest::MainSceneFixture {
public:
    // For the screens' openers.
    using MainSceneFixture::Click;
    using MainSceneFixture::RunUntil;

protected:
    ~WindowShapeTest() override {
        engine::Screen::width = engine::Screen::DEFAULT_WIDTH;
        engine::Screen::height = engine::Screen::DEFAULT_HEIGHT;
        engine::Time::timeScale = 1;
        GameManager::hasShownTutorial = false;
    }
    // The window takes a new size, as a drag of its edge or F11 does between two frames.
    static void Resize(Size s) {
        engine::Screen::width = s.width;
        engine::Screen::height = s.height;
    }
    static Vec2 Centre(SceneObject& o) {
        engine::Rect r = engine::RectTransform::Of(o).worldRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // The interface element a tap at `p` meets first, or null.
    static SceneObject* HitAt(Vec2 p) {
        auto hits = engine::EventSystem::current()->RaycastAll(p);
        return hits.empty() ? nullptr : hits.front().gameObject;
    }
    static bool Inside(const SceneObject* o, const SceneObject& root) {
        for (const engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
            if (&t->sceneObject() == &root) return true;
        return false;
    }
    bool Shown(const char* name) const {
        SceneObject* o = Find(name);
        return o && o->activeInHierarchy() && engine::CanvasGroup::AlphaAt(*o) > 0.5f;
    }
};

// --------------------------------------------------------------------- the bot in every shape

class BotInEveryShape : public WindowShapeTest, public ::testing::WithParamInterface<Size> {};

TEST_P(BotInEveryShape, PlaysAWholeGameOverTheStack) {
    const Size size = GetParam();
    Start(size.width, size.height);
    std::vector<nlohmann::json> games;
    GameSummary summary([&](const std::string& line) { games.push_back(nlohmann::json::parse(line)); });
    AutoPlayer bot(*engine, input);
    ASSERT_TRUE(RunUntil([&] { return summary.finishedGames() >= 1; }, 12000))
        << "no game finished in " << Name(size);
    ASSERT_EQ(games.size(), 1u);
    // In the portrait window this bot stacks 10 with this seed; a shape that frames the round
    // badly loses at once (every drop misses the bun).
    EXPECT_GE(games[0]["score"].get<int>(), 5) << Name(size);
    EXPECT_TRUE(games[0]["continued"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Shapes, BotInEveryShape,
                         ::testing::Values(Size{540, 960}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080},
                                           Size{1024, 768}, Size{800, 1280}),
                         [](const auto& info) { return Name(info.param); });

// --------------------------------------------------------------------- resizing

const char* const MENU_BUTTONS[] = {
    InterfaceBuilder::PLAY_BUTTON,  SkinScreensBuilder::CUSTOMIZE_BUTTON, SkinScreensBuilder::DAILY_BUTTON,
    "VersusButton",                 "LeaderboardsButton",                 "AchievementsButton",
    "SettingsButton",               InterfaceBuilder::UNLOCK_BUTTON};

// Portrait, wide, tall and narrow, back to portrait: across the narrow/wide line both ways.
const Size RESIZES[] = {{540, 960}, {1920, 1080}, {400, 960}, {720, 960}, {2560, 1080}, {400, 600}, {540, 960}};

TEST_F(WindowShapeTest, AResizeOnTheMenuPutsEveryButtonInsideTheWindowUnderItsOwnClick) {
    Models::SaveData profile = SaveFileCodec::NewProfile();
    profile.Keys = 3;  // the unlock button is live
    WriteProfile(profile);
    Start();
    for (Size s : RESIZES) {
        Resize(s);
        Frames(1);
        for (const char* name : MENU_BUTTONS) {
            SceneObject* button = Find(name);
            ASSERT_NE(button, nullptr) << name;
            engine::Rect r = engine::RectTransform::Of(*button).worldRect();
            EXPECT_GE(r.x, 0) << name << " in " << Name(s);
            EXPECT_GE(r.y, 0) << name << " in " << Name(s);
            EXPECT_LE(r.xMax(), s.width + 0.5f) << name << " in " << Name(s);
            EXPECT_LE(r.yMax(), s.height + 0.5f) << name << " in " << Name(s);
            // What is drawn at its centre is the button (or its label), nothing else.
            EXPECT_TRUE(Inside(HitAt(Centre(*button)), *button)) << name << " in " << Name(s);
        }
    }
    // A click in the very frame of a resize lands on what the new layout draws there: PLAY plays.
    Resize({1920, 1080});
    Frames(1);
    Vec2 wide = Centre(*Find(InterfaceBuilder::PLAY_BUTTON));
    Resize({540, 960});
    Frames(1);
    Resize({1920, 1080});
    input->ClickNow(wide);
    Frames(2);
    EXPECT_NE(GameManager::Instance->State, GameState::MainMenu) << "PLAY, clicked where it is drawn, plays";
    EXPECT_FALSE(Shown("Versus Menu"));
}

TEST_F(WindowShapeTest, AResizeMidRoundKeepsTheCourseAboveTheBunAndTheStackInView) {
    Start();
    Click(InterfaceBuilder::PLAY_BUTTON);
    ASSERT_TRUE(RunUntil([] { return SpawnManager::Instance && SpawnManager::Instance->CurrentIngredient; }, 600));
    SceneObject* spawn = Find("SpawnPoint");
    SceneObject* pivot = Find("BottomBunPivot");
    ASSERT_TRUE(spawn && pivot);
    const float spawnY = Helpers::GetWorldPositionOfCanvasElement(engine::RectTransform::Of(*spawn)).y;
    const float bunY = Helpers::GetWorldPositionOfCanvasElement(engine::RectTransform::Of(*pivot)).y;
    ASSERT_GT(spawnY, bunY + 5) << "the course runs well above the bun";
    for (Size s : RESIZES) {
        Resize(s);
        Frames(1);
        // The markers stay where they were in the world: the column keeps its framing.
        EXPECT_NEAR(Helpers::GetWorldPositionOfCanvasElement(engine::RectTransform::Of(*spawn)).y, spawnY, 0.05f)
            << Name(s);
        EXPECT_NEAR(Helpers::GetWorldPositionOfCanvasElement(engine::RectTransform::Of(*pivot)).y, bunY, 0.05f)
            << Name(s);
        // The bun and the course's whole width are on screen.
        const engine::Camera* camera = engine::Camera::main();
        engine::Vec3 bun = camera->WorldToScreenPoint({0, bunY, 0});
        engine::Vec3 course = camera->WorldToScreenPoint({0, spawnY, 0});
        EXPECT_GT(bun.y, 0) << Name(s);
        EXPECT_LT(course.y, s.height) << Name(s);
        float columnWidth = camera->pixelsPerUnit() * 2 * RoundSceneBuilder::CAMERA_SIZE * RoundSceneBuilder::COLUMN_ASPECT;
        EXPECT_LE(columnWidth, s.width + 1.0f) << Name(s);
    }
    // Still playable after all that: a tap drops the ingredient.
    GameState before = GameManager::Instance->State;
    ASSERT_EQ(before, GameState::PlayerTurn);
    input->ClickNow({engine::Screen::width / 2.0f, engine::Screen::height / 2.0f});
    Frames(2);
    EXPECT_NE(GameManager::Instance->State, GameState::PlayerTurn);
}

// --------------------------------------------------------------------- modal screens

// Every point of a coarse grid over the window meets the screen first.
void ExpectCatchesEveryTap(const SceneObject& screen, const std::string& what) {
    int leaks = 0;
    std::string first;
    for (int gy = 0; gy <= 16; ++gy)
        for (int gx = 0; gx <= 24; ++gx) {
            Vec2 p{(gx + 0.5f) * engine::Screen::width / 25.0f, (gy + 0.5f) * engine::Screen::height / 17.0f};
            auto hits = engine::EventSystem::current()->RaycastAll(p);
            const SceneObject* top = hits.empty() ? nullptr : hits.front().gameObject;
            bool inside = false;
            for (const engine::Transform* t = top ? &top->transform() : nullptr; t; t = t->parent())
                inside = inside || &t->sceneObject() == &screen;
            if (!inside && leaks++ == 0) first = top ? top->name() : std::string("nothing");
        }
    EXPECT_EQ(leaks, 0) << what << ": taps reach " << first << " behind it";
}

TEST_F(WindowShapeTest, EveryModalScreenCatchesTheTapsAroundItsPanelInAWideWindow) {
    struct Modal {
        const char* screen;
        std::function<void(WindowShapeTest&)> open;
    };
    auto click = [](const char* name) { return [name](WindowShapeTest& t) { t.Click(name); }; };
    auto inGame = [](WindowShapeTest& t) {
        t.Click(InterfaceBuilder::PLAY_BUTTON);
        t.RunUntil([] { return SpawnManager::Instance && SpawnManager::Instance->CurrentIngredient; }, 600);
    };
    const Modal modals[] = {
        {SkinScreensBuilder::UNLOCK_SCREEN, click(InterfaceBuilder::UNLOCK_BUTTON)},
        {SkinScreensBuilder::DAILY_MENU, click(SkinScreensBuilder::DAILY_BUTTON)},
        {"SettingsPanel", click("SettingsButton")},
        {"Versus Menu", click("VersusButton")},
        {"PauseMenu", [&](WindowShapeTest& t) { inGame(t); t.Click(InterfaceBuilder::PAUSE_BUTTON); }},
    };
    for (const Modal& m : modals) {
        Models::SaveData profile = SaveFileCodec::NewProfile();
        profile.Keys = 3;
        WriteProfile(profile);
        Start(1920, 1080);
        m.open(*this);
        Frames(90);
        SceneObject* screen = Find(m.screen);
        ASSERT_TRUE(screen && screen->activeInHierarchy()) << m.screen << " did not open";
        ExpectCatchesEveryTap(*screen, m.screen);
    }
}

// The screens of a game and of the games service, in a game driven to them.
TEST_F(WindowShapeTest, TheGamesModalScreensCatchTheTapsAroundThemInAWideWindow) {
    using testsupport::HeadlessGame;
    auto shownOne = [](HeadlessGame& g, std::initializer_list<const char*> names) -> SceneObject* {
        for (const char* n : names)
            if (SceneObject* o = g.engine().activeScene().Find(n))
                if (o->activeInHierarchy() && engine::CanvasGroup::AlphaAt(*o) > 0.5f) return o;
        return nullptr;
    };
    auto click = [](HeadlessGame& g, const char* name) {
        SceneObject* o = g.engine().activeScene().Find(name);
        ASSERT_NE(o, nullptr) << name;
        g.input().ClickNow(Centre(*o));
        g.Frames(2);
    };
    {
        HeadlessGame g(true, HeadlessGame::Begin::Playing, 1920, 1080);
        g.LoseTravelling();
        g.Frames(60);
        SceneObject* screen = shownOne(g, {ContinueSceneBuilder::CONTINUE_SCREEN});
        ASSERT_NE(screen, nullptr) << "the first miss offers the continue";
        ExpectCatchesEveryTap(*screen, "continue");
        g.game().ContinuePressed();
        ASSERT_TRUE(g.RunUntil([&] { return g.Travelling() != nullptr; }, 600));
        g.LoseTravelling();
        ASSERT_TRUE(g.RunUntil([&] { return shownOne(g, {InterfaceBuilder::END_MENU_BUTTON}) != nullptr; }, 900));
        g.Frames(60);
        click(g, ServicesSceneBuilder::SHARE_BUTTON);
        g.Frames(60);
        screen = shownOne(g, {ServicesSceneBuilder::SHARE_PANEL});
        ASSERT_NE(screen, nullptr) << "SHARE opens its panel";
        ExpectCatchesEveryTap(*screen, "share");
    }
    for (const char* button : {GamesScreensBuilder::LEADERBOARDS_BUTTON, GamesScreensBuilder::ACHIEVEMENTS_BUTTON}) {
        GameManager::hasShownTutorial = false;
        HeadlessGame g(true, HeadlessGame::Begin::MainMenu, 1920, 1080);
        g.Frames(60);
        click(g, button);
        g.Frames(60);
        // Signed out, the sign-in offer comes first.
        SceneObject* screen = shownOne(g, {GamesScreensBuilder::LEADERBOARDS_SCREEN,
                                           GamesScreensBuilder::ACHIEVEMENTS_SCREEN, GamesScreensBuilder::LOGIN_MENU});
        ASSERT_NE(screen, nullptr) << button << " opened nothing";
        ExpectCatchesEveryTap(*screen, button);
    }
}

// --------------------------------------------------------------------- looks

bool Overlap(engine::Rect a, engine::Rect b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST_F(WindowShapeTest, TheMenuKeepsItsLooksInEveryShape) {
    for (Size s : {Size{540, 960}, Size{720, 960}, Size{1280, 720}, Size{2560, 1080}, Size{400, 933}}) {
        GameManager::hasShownTutorial = false;
        Start(s.width, s.height);
        // The background's tiles stay square: a wider window shows more of them.
        SceneObject* background = Find("MenuBackground");
        ASSERT_NE(background, nullptr);
        engine::Rect r = engine::RectTransform::Of(*background).rect();
        auto* image = background->GetComponent<engine::RawImage>();
        EXPECT_NEAR(image->uvRect.width / image->uvRect.height, r.width / r.height, 0.01f) << Name(s);
        // The first-run arrow points at the key balance, just left of it and level with it.
        SceneObject* arrow = Find("FirstRunArrow");
        ASSERT_TRUE(arrow && arrow->activeInHierarchy()) << "a new profile gets the arrow";
        engine::Vec3 tip = engine::Camera::main()->WorldToScreenPoint(arrow->FindChild("Arrow")->transform().position());
        engine::Rect key = engine::RectTransform::Of(*Find("KeyIcon")).worldRect();
        EXPECT_LT(tip.x, key.x) << Name(s);
        EXPECT_GT(tip.x, key.x - key.width * 2.5f) << Name(s);
        EXPECT_NEAR(tip.y, key.y + key.height / 2, key.height) << Name(s);
        // The update button keeps clear of the title.
        if (SceneObject* update = Find("NewVersionButton")) {
            EXPECT_FALSE(Overlap(engine::RectTransform::Of(*update).worldRect(),
                                 engine::RectTransform::Of(*Find("Title")).worldRect()))
                << Name(s);
        }
    }
}

TEST_F(WindowShapeTest, TheFirstGamesHintStepsAsideUnderThePauseMenu) {
    GameManager::hasShownTutorial = false;
    Start(1280, 720);
    Click(InterfaceBuilder::PLAY_BUTTON);
    ASSERT_TRUE(RunUntil([&] { return Shown(InterfaceBuilder::TUTORIAL_HINT); }, 600));
    Click(InterfaceBuilder::PAUSE_BUTTON);
    EXPECT_TRUE(Shown("PauseMenu"));
    EXPECT_FALSE(Shown(InterfaceBuilder::TUTORIAL_HINT)) << "it would run into PAUSED";
    Click("ResumeButton");
    EXPECT_TRUE(Shown(InterfaceBuilder::TUTORIAL_HINT));
}

// A tall burger is framed whole on the end screen, between the card and the buttons.
TEST_F(WindowShapeTest, ATallBurgerIsShownWholeAboveTheEndButtons) {
    using testsupport::HeadlessGame;
    for (Size s : {Size{540, 960}, Size{1280, 720}, Size{400, 600}}) {
        GameManager::hasShownTutorial = true;
        HeadlessGame g(true, HeadlessGame::Begin::Playing, s.width, s.height);
        g.GrowStackTo(16);
        g.LoseTheGame();
        g.Frames(240);  // the top bun lands, the view settles
        const engine::Camera* camera = engine::Camera::main();
        float bun = camera->WorldToScreenPoint(g.game()._bottomBun->position()).y;
        float top = camera->WorldToScreenPoint({0, g.game().GetBurgerHeight().first, 0}).y;
        // The highest of the end buttons (WATCH sits over PLAY).
        engine::Rect play = engine::RectTransform::Of(*g.engine().activeScene().Find(InterfaceBuilder::END_PLAY_BUTTON)).worldRect();
        if (SceneObject* watch = g.engine().activeScene().Find(InterfaceBuilder::END_WATCH_BUTTON))
            if (watch->activeInHierarchy())
                play = engine::RectTransform::Of(*watch).worldRect();
        engine::Rect card = engine::RectTransform::Of(*g.engine().activeScene().Find("Card")).worldRect();
        EXPECT_GT(bun, play.yMax()) << "the bottom bun clears the buttons in " << Name(s);
        EXPECT_LT(top, card.y) << "the top stays under the card in " << Name(s);
    }
}

// Pictures of every main screen in the three usual window shapes and both themes, to look at:
// PLONKWICH_SHOTS=folder takes them.
TEST_F(WindowShapeTest, Screenshots) {
    const char* folder = std::getenv("PLONKWICH_SHOTS");
    if (!folder) GTEST_SKIP() << "set PLONKWICH_SHOTS to a folder to take them";
    const std::string out = folder;
    for (int theme : {0, 1})
        for (Size size : {Size{540, 960}, Size{1280, 720}, Size{1920, 1080}}) {
            const std::string tag = std::string(theme ? "dark-" : "light-") + Name(size);
            GameManager::hasShownTutorial = false;
            Models::SaveData profile = SaveFileCodec::NewProfile();
            profile.Keys = 2;
            WriteProfile(profile);
            Start(size.width, size.height, theme);
            Frames(60);
            EXPECT_TRUE(Shoot(out + "/menu-" + tag + ".png"));
            Click(SkinScreensBuilder::CUSTOMIZE_BUTTON);
            Frames(40);
            EXPECT_TRUE(Shoot(out + "/custom-" + tag + ".png"));
            Click(SkinScreensBuilder::BACK_BUTTON);
            Frames(40);
            Click(InterfaceBuilder::UNLOCK_BUTTON);
            RunUntil([&] { return Find("Unlocked") && Find("Unlocked")->activeSelf(); }, 600);
            Frames(60);
            EXPECT_TRUE(Shoot(out + "/unlock-" + tag + ".png"));
            Click(SkinScreensBuilder::NO_THANKS_BUTTON);
            Frames(40);
            {
                GameSummary summary([](const std::string&) {});
                AutoPlayer bot(*engine, input);
                RunUntil([&] { return GameManager::Instance->score >= 4; }, 6000);
                EXPECT_TRUE(Shoot(out + "/round-" + tag + ".png"));
                Click(InterfaceBuilder::PAUSE_BUTTON);
                Frames(10);
                EXPECT_TRUE(Shoot(out + "/pause-" + tag + ".png"));
                Click("ResumeButton");
                RunUntil([&] { return summary.finishedGames() >= 1; }, 12000);
            }
            Frames(150);
            EXPECT_TRUE(Shoot(out + "/end-" + tag + ".png"));
        }
}

}  // namespace
