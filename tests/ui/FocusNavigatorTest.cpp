// SPDX-License-Identifier: MIT
#include "platform/ui/FocusNavigator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "UiTestScene.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// A column of three buttons (the middle one the biggest) and a name field under them; keys come
// through the input system as in the game.
class FocusNavigatorTest : public uitest::UiTestScene {
protected:
    FocusNavigatorTest() {
        events().readInput = true;
        engine.Service<InputSystem>().AddSource(keys);
        top = MakeButton("Top", {0, 500}, {400, 150});
        middle = MakeButton("Middle", {0, 200}, {500, 200});
        bottom = MakeButton("Bottom", {0, -100}, {400, 150});
        auto* fieldImage = MakeImage("Name", &canvas->transform(), {0.5f, 0.5f}, {0, -400}, {600, 120});
        auto* label = RectTransform::Create("Label", &fieldImage->transform());
        label->SetStretch();
        label->sceneObject().AddComponent<Text>()->raycastTarget = false;
        field = fieldImage->sceneObject().AddComponent<InputField>();
        nav = &engine.Service<FocusNavigator>();
        Frames(1);
    }

    Button* MakeButton(const std::string& name, Vec2 position, Vec2 size, Transform* parent = nullptr) {
        auto* image = MakeImage(name, parent ? parent : &canvas->transform(), {0.5f, 0.5f}, position, size);
        auto* b = image->sceneObject().AddComponent<Button>();
        b->onClick.AddListener([this, name] { clicked += name + " "; });
        return b;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(FRAME);
    }
    void Key(engine::Key k) {
        keys->KeyPressNow(k);
        Frames(2);
    }
    std::string Focused() const {
        SceneObject* f = nav->focused();
        return f ? f->name() : "";
    }

    std::shared_ptr<ScriptedInput> keys = std::make_shared<ScriptedInput>();
    Button* top = nullptr;
    Button* middle = nullptr;
    Button* bottom = nullptr;
    InputField* field = nullptr;
    FocusNavigator* nav = nullptr;
    std::string clicked;
};

TEST_F(FocusNavigatorTest, TheFirstKeyShowsTheFocusThenKeysMoveAndPressIt) {
    EXPECT_EQ(Focused(), "");
    Key(Key::UpArrow);  // only shows it, on the biggest control
    EXPECT_EQ(Focused(), "Middle");
    EXPECT_EQ(middle->currentState(), Selectable::State::Highlighted);
    Key(Key::UpArrow);
    EXPECT_EQ(Focused(), "Top");
    EXPECT_EQ(middle->currentState(), Selectable::State::Normal);
    Key(Key::UpArrow);
    EXPECT_EQ(Focused(), "Top") << "the arrows stop at the edge";
    Key(Key::Tab);
    EXPECT_EQ(Focused(), "Middle");
    Key(Key::DownArrow);
    Key(Key::DownArrow);
    EXPECT_EQ(Focused(), "Name");
    Key(Key::Tab);
    EXPECT_EQ(Focused(), "Top") << "Tab goes round";
    // Shift+Tab goes back, round too, all four key events in one frame as a fast hand makes them.
    for (const char* expected : {"Name", "Bottom"}) {
        int64_t f = keys->frame();
        keys->KeyDown(f, Key::LeftShift);
        keys->KeyDown(f, Key::Tab);
        keys->KeyUp(f, Key::Tab);
        keys->KeyUp(f, Key::LeftShift);
        Frames(3);
        EXPECT_EQ(Focused(), expected);
    }
    Key(Key::Tab);
    Key(Key::Tab);
    ASSERT_EQ(Focused(), "Top");
    EXPECT_EQ(clicked, "");

    // Enter presses it as a click does: pressed while held, onPointerDown at once, onClick at the
    // release.
    int downs = 0;
    top->onPointerDown.AddListener([&] { ++downs; });
    keys->KeyDown(keys->frame(), Key::Return);
    Frames(2);
    EXPECT_EQ(top->currentState(), Selectable::State::Pressed);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicked, "");
    keys->KeyUp(keys->frame(), Key::Return);
    Frames(2);
    EXPECT_EQ(clicked, "Top ");
    EXPECT_EQ(top->currentState(), Selectable::State::Highlighted);
    Key(Key::Space);
    EXPECT_EQ(clicked, "Top Top ");
}

TEST_F(FocusNavigatorTest, AModalKeepsTheFocusAndGivesItBackWhenItCloses) {
    Key(Key::Tab);
    Key(Key::DownArrow);
    ASSERT_EQ(Focused(), "Bottom");
    // A modal screen whose backdrop catches every tap around its panel.
    Canvas* modal = MakeCanvas("Modal", 10);
    MakeImage("Backdrop", &modal->transform(), {0.5f, 0.5f}, {0, 0}, {1080, 1920})->color = {0, 0, 0, 0.5f};
    MakeButton("Yes", {-200, 0}, {300, 150}, &modal->transform());
    MakeButton("No", {200, 0}, {300, 150}, &modal->transform());
    Frames(1);
    EXPECT_EQ(Focused(), "Yes");
    for (int i = 0; i < 4; ++i) {
        Key(Key::Tab);
        EXPECT_TRUE(Focused() == "Yes" || Focused() == "No") << Focused() << " behind the modal took the focus";
    }
    Key(Key::RightArrow);
    EXPECT_EQ(Focused(), "No");
    Key(Key::Return);
    EXPECT_EQ(clicked, "No ");
    modal->sceneObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(Focused(), "Bottom") << "closing the modal gives the focus back";
}

TEST_F(FocusNavigatorTest, AControlThatGoesAwayHandsTheFocusToWhatTookItsPlace) {
    // EDIT gives way to a name field and OK where it stood; further off, a bigger button.
    Button* edit = MakeButton("Edit", {300, 700}, {200, 110});
    edit->onClick.AddListener([this, edit] {
        edit->sceneObject().SetActive(false);
        MakeButton("Ok", {320, 700}, {180, 110});
    });
    Frames(1);
    Key(Key::Tab);
    Key(Key::UpArrow);
    Key(Key::UpArrow);
    ASSERT_EQ(Focused(), "Edit");
    Key(Key::Return);
    Frames(1);
    EXPECT_EQ(Focused(), "Ok");
    // A control only covered is not gone: the cover's own main control takes the focus.
    Canvas* modal = MakeCanvas("Modal", 10);
    MakeImage("Backdrop", &modal->transform(), {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    MakeButton("Small", {300, 700}, {100, 100}, &modal->transform());
    MakeButton("Big", {0, -500}, {600, 200}, &modal->transform());
    Frames(1);
    EXPECT_EQ(Focused(), "Big");
}

TEST_F(FocusNavigatorTest, EscapeAndBPressTheScreensBackControl) {
    Button* back = MakeButton("Back", {-300, 800}, {200, 110});
    back->backControl = true;
    Frames(1);
    // The ring need not be shown.
    Key(Key::Escape);
    EXPECT_EQ(clicked, "Back ");
    EXPECT_EQ(Focused(), "");
    keys->GamepadAdded(keys->frame(), 1);
    keys->GamepadPress(keys->frame() + 1, 1, GamepadButton::B);
    Frames(3);
    EXPECT_EQ(clicked, "Back Back ");
    // Covered by a modal without one of its own: Escape is left to the game.
    Canvas* modal = MakeCanvas("Modal", 10);
    MakeImage("Backdrop", &modal->transform(), {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    Frames(1);
    keys->KeyDown(keys->frame(), Key::Escape);
    Frames(1);
    EXPECT_FALSE(FocusNavigator::BackTaken());
    keys->KeyUp(keys->frame(), Key::Escape);
    Frames(2);
    EXPECT_EQ(clicked, "Back Back ");
}

TEST_F(FocusNavigatorTest, WhatTheFocusSkips) {
    struct Case {
        const char* what;
        std::function<void(Button&)> make;
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"not navigable", [](Button& b) { b.navigable = false; }},
        {"inactive", [](Button& b) { b.sceneObject().SetActive(false); }},
        {"invisible", [](Button& b) { b.sceneObject().GetComponent<Image>()->color.a = 0; }},
        {"faded out by its group", [](Button& b) { b.sceneObject().AddComponent<CanvasGroup>()->alpha = 0; }},
        {"off the screen", [](Button& b) { RectTransform::Of(b.sceneObject()).SetFixed({0.5f, 0.5f}, {3000, 0}, {400, 150}); }},
        {"covered", [this](Button& b) {
             MakeImage("Sticker", &canvas->transform(), {0.5f, 0.5f}, RectTransform::Of(b.sceneObject()).anchoredPosition(),
                       {700, 300});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button* odd = MakeButton("Odd", {0, 800}, {700, 150});
        Frames(1);
        auto set = nav->Candidates();
        ASSERT_EQ(set.size(), 5u) << "the fixture's controls and the odd one";
        c.make(*odd);
        Frames(1);
        set = nav->Candidates();
        EXPECT_EQ(set.size(), 4u);
        for (SceneObject* o : set) EXPECT_NE(o->name(), "Odd");
        odd->sceneObject().SetActive(false);
        Destroy(&odd->sceneObject());
        if (SceneObject* sticker = canvas->sceneObject().FindChild("Sticker")) Destroy(sticker);
        Frames(1);
    }
}

TEST_F(FocusNavigatorTest, ThePointerHidesTheFocusAndTheNextKeyBringsItBack) {
    Key(Key::Tab);
    Key(Key::DownArrow);
    ASSERT_EQ(Focused(), "Bottom");
    keys->PointerMove(keys->frame(), {100, 100});
    Frames(1);
    keys->PointerMove(keys->frame(), {200, 150});
    Frames(1);
    EXPECT_EQ(Focused(), "");
    EXPECT_FALSE(FocusNavigator::Showing());
    Key(Key::Return);  // shows it again where it was, without pressing
    EXPECT_EQ(Focused(), "Bottom");
    EXPECT_EQ(clicked, "");
}

TEST_F(FocusNavigatorTest, TheNameFieldTakesTypingAndTabLeavesIt) {
    field->SetText("Al");
    Key(Key::Tab);
    Key(Key::DownArrow);
    Key(Key::DownArrow);
    ASSERT_EQ(Focused(), "Name");
    Key(Key::Return);
    ASSERT_TRUE(field->isFocused()) << "Enter starts the edit";
    keys->Text(keys->frame(), "ex");
    Frames(1);
    Key(Key::Space);  // typed, not a press
    keys->Text(keys->frame(), " B");
    Frames(1);
    Key(Key::UpArrow);  // the caret's, not the focus's
    EXPECT_EQ(Focused(), "Name");
    Key(Key::Return);
    EXPECT_FALSE(field->isFocused()) << "Enter ends the edit";
    EXPECT_EQ(field->text(), "Alex B");
    EXPECT_EQ(clicked, "");
    EXPECT_EQ(Focused(), "Name");
    // Editing again, Tab ends the edit (keeping the text) and moves on.
    Key(Key::Return);
    ASSERT_TRUE(field->isFocused());
    keys->Text(keys->frame(), "!");
    Frames(1);
    Key(Key::Tab);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(Focused(), "Top");
}

TEST_F(FocusNavigatorTest, AHeldArrowRepeatsAfterADelay) {
    Key(Key::Tab);  // shows it on Middle
    Key(Key::UpArrow);
    ASSERT_EQ(Focused(), "Top");
    keys->KeyDown(keys->frame(), Key::DownArrow);
    Frames(1);
    EXPECT_EQ(Focused(), "Middle");
    Frames(static_cast<int>(FocusNavigator::REPEAT_DELAY * 60) - 3);
    EXPECT_EQ(Focused(), "Middle") << "no repeat before the delay";
    Frames(6);
    EXPECT_EQ(Focused(), "Bottom");
    Frames(static_cast<int>(FocusNavigator::REPEAT_INTERVAL * 60) + 2);
    EXPECT_EQ(Focused(), "Name");
    keys->KeyUp(keys->frame(), Key::DownArrow);
    Frames(60);
    EXPECT_EQ(Focused(), "Name");
}

TEST_F(FocusNavigatorTest, AControllerMovesAndPressesTheFocus) {
    keys->GamepadAdded(keys->frame(), 7);
    Frames(1);
    keys->GamepadPress(keys->frame(), 7, GamepadButton::DPadDown);
    Frames(2);
    EXPECT_EQ(Focused(), "Middle");
    // The stick moves once per push, then again only after it came back to the middle.
    keys->GamepadAxis(keys->frame(), 7, GamepadAxis::LeftY, -0.9f);
    Frames(3);
    EXPECT_EQ(Focused(), "Bottom");
    keys->GamepadAxis(keys->frame(), 7, GamepadAxis::LeftY, -0.4f);  // between the two marks: still pushed
    Frames(3);
    keys->GamepadAxis(keys->frame(), 7, GamepadAxis::LeftY, -0.9f);
    Frames(3);
    EXPECT_EQ(Focused(), "Bottom");
    keys->GamepadAxis(keys->frame(), 7, GamepadAxis::LeftY, 0);
    Frames(1);
    keys->GamepadAxis(keys->frame(), 7, GamepadAxis::LeftY, 0.9f);
    Frames(1);
    keys->GamepadAxis(keys->frame(), 7, GamepadAxis::LeftY, 0);
    EXPECT_EQ(Focused(), "Middle");
    keys->GamepadPress(keys->frame(), 7, GamepadButton::A);
    Frames(2);
    EXPECT_EQ(clicked, "Middle ");
    // Unplugged while pressing: the press lets go without a click.
    keys->GamepadButtonDown(keys->frame(), 7, GamepadButton::X);
    Frames(2);
    EXPECT_TRUE(nav->pressing());
    keys->GamepadRemoved(keys->frame(), 7);
    Frames(2);
    EXPECT_FALSE(nav->pressing());
    EXPECT_EQ(clicked, "Middle ");
}

}  // namespace
