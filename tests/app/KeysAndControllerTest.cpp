// SPDX-License-Identifier: MIT
// The real main scene played without a mouse: once with keys only, once with a controller only
// (SDL's virtual joystick, through the window's own event source). A whole game, the skins menu
// and the pause menu, each control reached by moving the focus and pressed as a player would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "testsupport/HeadlessGame.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/PreviewMenuIngredient.h"
#include "game/progression/SaveManager.h"
#include "game/round/CameraManager.h"
#include "game/scene/ContinueSceneBuilder.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/scene/SkinScreensBuilder.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlEventSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Selectable.h"
#include "tests/app/SceneChecks.h"

using testsupport::HeadlessGame;
using engine::FocusNavigator;
using engine::FocusOrder;
using engine::GamepadButton;
using engine::Key;
using engine::SceneObject;

namespace {

// How a player without a mouse works the game: moves the focus, presses, goes back, drops,
// scrolls the view.
class Player {
public:
    explicit Player(HeadlessGame& g) : g_(g) {}
    virtual ~Player() = default;
    virtual const char* name() const = 0;
    virtual void Step(FocusOrder::Move move) = 0;
    virtual void Press() = 0;
    virtual void Back() = 0;
    virtual void Drop() = 0;
    virtual void ScrollUp(int frames) = 0;
    // Takes the focus to the named control by the moves this player has; false when it cannot.
    virtual bool Reach(const std::string& control) = 0;

protected:
    HeadlessGame& g_;
};

class KeyboardPlayer : public Player {
public:
    using Player::Player;
    const char* name() const override { return "keyboard"; }
    void Tap(Key key) {
        g_.input().KeyPressNow(key);
        g_.Frames(2);
    }
    void Step(FocusOrder::Move move) override {
        switch (move) {
            case FocusOrder::Move::Up:
                return Tap(Key::UpArrow);
            case FocusOrder::Move::Down:
                return Tap(Key::DownArrow);
            case FocusOrder::Move::Left:
                return Tap(Key::LeftArrow);
            case FocusOrder::Move::Right:
                return Tap(Key::RightArrow);
            case FocusOrder::Move::Next:
                return Tap(Key::Tab);
            case FocusOrder::Move::Previous: {
                auto& in = g_.input();
                in.KeyDown(in.frame(), Key::LeftShift);
                in.KeyPress(in.frame(), Key::Tab);
                in.KeyUp(in.frame() + 2, Key::LeftShift);
                g_.Frames(3);
                return;
            }
        }
    }
    void Press() override { Tap(Key::Return); }
    void Back() override { Tap(Key::Escape); }
    void Drop() override { Tap(Key::Space); }
    void ScrollUp(int frames) override {
        g_.input().KeyDown(g_.input().frame(), Key::PageUp);
        g_.input().KeyUp(g_.input().frame() + frames, Key::PageUp);
        g_.Frames(frames + 1);
    }
    // Tab goes round every control of the screen.
    bool Reach(const std::string& control) override {
        auto* nav = FocusNavigator::current();
        if (!nav->focused()) Tap(Key::Tab);  // shows the ring
        for (int i = 0; i < 40; ++i) {
            if (nav->focused() && nav->focused()->name() == control) return true;
            Tap(Key::Tab);
        }
        return false;
    }
};

class ControllerPlayer : public Player {
public:
    explicit ControllerPlayer(HeadlessGame& g) : Player(g) {
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
        if (device_ < 0) throw std::runtime_error(std::string("no virtual joystick: ") + SDL_GetError());
        stick_ = SDL_JoystickOpen(device_);
        if (!stick_) throw std::runtime_error(std::string("the virtual joystick did not open: ") + SDL_GetError());
        g_.Frames(2);  // plugged in: the source opens it
        if (engine::Input::gamepadCount() != 1) throw std::runtime_error("the controller did not arrive");
    }
    ~ControllerPlayer() override {
        SDL_JoystickClose(stick_);
        SDL_JoystickDetachVirtual(device_);
    }
    const char* name() const override { return "controller"; }
    void Tap(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick_, b, 1);
        g_.Frames(1);
        SDL_JoystickSetVirtualButton(stick_, b, 0);
        g_.Frames(1);
    }
    void Step(FocusOrder::Move move) override {
        switch (move) {
            case FocusOrder::Move::Up:
                return Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
            case FocusOrder::Move::Down:
                return Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            case FocusOrder::Move::Left:
                return Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            case FocusOrder::Move::Right:
                return Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            default:
                throw std::logic_error("a controller has no Tab");
        }
    }
    void Press() override { Tap(SDL_CONTROLLER_BUTTON_A); }
    void Back() override { Tap(SDL_CONTROLLER_BUTTON_B); }
    void Drop() override { Tap(SDL_CONTROLLER_BUTTON_A); }
    void ScrollUp(int frames) override {
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // SDL's y is down
        g_.Frames(frames);
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_RIGHTY, 0);
        g_.Frames(1);
    }
    void Start() { Tap(SDL_CONTROLLER_BUTTON_START); }
    // The shortest way there by the D-pad, worked out on the screen as it stands (the order is
    // FocusOrder's), then walked with the controller; the focus must follow each step.
    bool Reach(const std::string& control) override {
        auto* nav = FocusNavigator::current();
        if (!nav->focused()) Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the ring
        std::vector<SceneObject*> set = nav->Candidates();
        std::vector<engine::Rect> rects;
        int from = -1, goal = -1;
        for (size_t i = 0; i < set.size(); ++i) {
            rects.push_back(*FocusNavigator::ScreenRect(*set[i]));
            if (set[i] == nav->focused()) from = static_cast<int>(i);
            if (set[i]->name() == control) goal = static_cast<int>(i);
        }
        if (from < 0 || goal < 0) return false;
        const FocusOrder::Move moves[] = {FocusOrder::Move::Up, FocusOrder::Move::Down, FocusOrder::Move::Left,
                                          FocusOrder::Move::Right};
        std::map<int, std::pair<int, FocusOrder::Move>> cameFrom;
        std::deque<int> open{from};
        cameFrom[from] = {-1, FocusOrder::Move::Up};
        while (!open.empty() && !cameFrom.count(goal)) {
            int at = open.front();
            open.pop_front();
            for (FocusOrder::Move m : moves) {
                int to = FocusOrder::Pick(rects, at, m);
                if (cameFrom.count(to)) continue;
                cameFrom[to] = {at, m};
                open.push_back(to);
            }
        }
        if (!cameFrom.count(goal)) return false;
        std::vector<FocusOrder::Move> path;
        for (int at = goal; at != from; at = cameFrom[at].first) path.insert(path.begin(), cameFrom[at].second);
        for (FocusOrder::Move m : path) Step(m);
        return nav->focused() && nav->focused()->name() == control;
    }

private:
    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

class KeysAndControllerTest : public SceneChecks, public ::testing::WithParamInterface<std::string> {
protected:
    KeysAndControllerTest() : g_(false, HeadlessGame::Begin::MainMenu) {
        // As the app wires it: the window's events (the controller's), and the focus.
        if (GetParam() == "controller")
            g_.engine().Service<engine::InputSystem>().AddSource(std::make_shared<engine::SdlEventSource>());
        g_.engine().Service<FocusNavigator>();
        if (GetParam() == "controller")
            player_ = std::make_unique<ControllerPlayer>(g_);
        else
            player_ = std::make_unique<KeyboardPlayer>(g_);
    }

    // Reaches the control by moving the focus and presses it; then lets the screen change.
    void Use(const std::string& control) {
        ASSERT_TRUE(player_->Reach(control)) << player_->name() << " cannot reach " << control << " among "
                                             << Names(FocusNavigator::current()->Candidates());
        player_->Press();
        g_.Frames(45);
    }
    static std::string Names(const std::vector<SceneObject*>& set) {
        std::string out;
        for (SceneObject* o : set) out += o->name() + " ";
        return out;
    }
    std::string Focused() {
        SceneObject* f = FocusNavigator::current()->focused();
        return f ? f->name() : "";
    }
    bool WaitFor(const std::function<bool()>& done, int frames = testsupport::MAX_WAIT_FRAMES) {
        return g_.RunUntil(done, frames);
    }
    // Drops the travelling ingredient by the player's key once it is over the stack, or, to
    // miss, once it is far to the side.
    void DropWhen(bool overTheStack) {
        ASSERT_TRUE(WaitFor([&] {
            Ingredient* t = g_.Travelling();
            if (!t) return false;
            float dx = std::fabs(t->transform().position().x - g_.game()._bottomBun->position().x);
            return overTheStack ? dx < testsupport::DROP_TOLERANCE : dx > 3.5f;
        })) << "the course never came where wanted";
        player_->Drop();
        ASSERT_EQ(g_.game().State, GameState::Falling) << player_->name() << " did not drop";
    }

    HeadlessGame g_;
    std::unique_ptr<Player> player_;
};

TEST_P(KeysAndControllerTest, AWholeGameWithoutTheMouse) {
    // The menu's main control is PLAY; the first press only shows the focus there.
    player_->Press();
    EXPECT_EQ(Focused(), InterfaceBuilder::PLAY_BUTTON);
    EXPECT_EQ(g_.game().State, GameState::MainMenu);
    player_->Press();
    ASSERT_TRUE(WaitFor([&] { return g_.Travelling() != nullptr; }));
    // In a round no focus shows: the press key drops.
    EXPECT_EQ(Focused(), "");
    for (int i = 0; i < 3; ++i) {
        int before = g_.frozen();
        DropWhen(true);
        ASSERT_TRUE(WaitFor([&] { return g_.frozen() > before || g_.game().State == GameState::Continue; }));
        ASSERT_TRUE(WaitFor([&] { return g_.Travelling() != nullptr; }));
    }
    EXPECT_GE(g_.frozen(), 2);
    // A miss: the continue screen, taken by its button.
    DropWhen(false);
    ASSERT_TRUE(WaitFor([&] { return g_.game().State == GameState::Continue; }));
    g_.Frames(60);
    Use(ContinueSceneBuilder::CONTINUE_BUTTON);
    ASSERT_TRUE(WaitFor([&] { return g_.Travelling() != nullptr; })) << "the continue did not go on";
    DropWhen(false);
    ASSERT_TRUE(WaitFor([&] { return g_.game().State == GameState::GameOver; }));
    // The end screen: the burger's view scrolls by the stick (or Page Up), then MENU.
    ASSERT_TRUE(WaitFor([&] { return Shown(g_, InterfaceBuilder::END_MENU_BUTTON) && !Focused().empty(); }, 600));
    g_.Frames(60);
    float before = CameraManager::Instance->_camera->transform().position().y;
    player_->ScrollUp(30);
    g_.Frames(30);
    EXPECT_GT(CameraManager::Instance->_camera->transform().position().y, before + 0.5f) << "the view did not scroll";
    Use(InterfaceBuilder::END_MENU_BUTTON);
    EXPECT_TRUE(WaitFor([&] { return g_.game().State == GameState::MainMenu; }, 120));
}

TEST_P(KeysAndControllerTest, TheSkinsMenu) {
    using SharedLibrary::IngredientType;
    using SharedLibrary::SkinType;
    // A skin owned besides the defaults, to wear.
    SaveManager::Instance->SaveData.UnlockedIngredients.push_back({IngredientType::Cheese, SkinType::Rotten});
    Use(SkinScreensBuilder::CUSTOMIZE_BUTTON);
    ASSERT_TRUE(Shown(g_, SkinScreensBuilder::CUSTOMIZATION_MENU));
    // The menu covers the main menu: the focus stays inside it.
    for (SceneObject* o : FocusNavigator::current()->Candidates())
        EXPECT_TRUE(o->transform().IsChildOf(&Find(g_, SkinScreensBuilder::CUSTOMIZATION_MENU)->transform()))
            << o->name() << " behind the skins menu takes the focus";
    Use(std::string(SkinScreensBuilder::INGREDIENT_BUTTON) + std::to_string(static_cast<int>(IngredientType::Cheese)));
    ASSERT_EQ(CustomizationManager::Instance->stage(), CustomizeStage::Selecting);
    // The tiles carry no names of their own: the rotten one is told by its skin.
    SceneObject* rotten = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (SceneObject* o : FocusNavigator::current()->Candidates())
            if (auto* p = o->GetComponent<PreviewMenuIngredient>(); p && p->skin() && p->skin()->SkinType == SkinType::Rotten)
                rotten = o;
        return rotten != nullptr;
    }, 120)) << "the rotten cheese cannot take the focus";
    rotten->SetName("RottenCheeseTile");
    Use("RottenCheeseTile");
    auto worn = [] {
        for (const auto& s : SaveManager::Instance->SaveData.SelectedIngredients)
            if (s.Type == IngredientType::Cheese) return s.Skin;
        return SkinType::Default;
    };
    EXPECT_EQ(worn(), SkinType::Rotten) << "pressing the tile did not put the skin on";
    // Wearing it goes back to the ingredients; their skins again, then BACK, and the back key out
    // of the menu: the focus returns to SKINS.
    EXPECT_EQ(CustomizationManager::Instance->stage(), CustomizeStage::Main);
    Use(std::string(SkinScreensBuilder::INGREDIENT_BUTTON) + std::to_string(static_cast<int>(IngredientType::Cheese)));
    ASSERT_EQ(CustomizationManager::Instance->stage(), CustomizeStage::Selecting);
    Use(SkinScreensBuilder::BACK_BUTTON);
    EXPECT_EQ(CustomizationManager::Instance->stage(), CustomizeStage::Main);
    // The back key (Escape, B) presses BACK wherever the focus is.
    player_->Back();
    g_.Frames(45);
    EXPECT_FALSE(Shown(g_, SkinScreensBuilder::CUSTOMIZATION_MENU));
    EXPECT_EQ(Focused(), SkinScreensBuilder::CUSTOMIZE_BUTTON);
}

TEST_P(KeysAndControllerTest, ThePauseMenu) {
    Use(InterfaceBuilder::PLAY_BUTTON);
    ASSERT_TRUE(WaitFor([&] { return g_.Travelling() != nullptr; }));
    // Back pauses (Start does too on a controller); the pause menu takes the focus.
    if (auto* pad = dynamic_cast<ControllerPlayer*>(player_.get()))
        pad->Start();
    else
        player_->Back();
    g_.Frames(10);
    EXPECT_EQ(engine::Time::timeScale, 0);
    EXPECT_EQ(Focused(), "ResumeButton");
    // Back again resumes.
    player_->Back();
    g_.Frames(10);
    EXPECT_EQ(engine::Time::timeScale, 1);
    player_->Back();
    g_.Frames(10);
    ASSERT_EQ(engine::Time::timeScale, 0);
    Use("PauseMenuButton");
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_TRUE(WaitFor([&] { return g_.game().State == GameState::MainMenu; }, 120));
}

INSTANTIATE_TEST_SUITE_P(Devices, KeysAndControllerTest, ::testing::Values("keyboard", "controller"),
                         [](const auto& info) { return info.param; });

}  // namespace
