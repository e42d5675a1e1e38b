// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IPointerDownHandler.h"

using namespace engine;

namespace {

std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject->name());
    return out;
}

// A screen with a full-screen backdrop, a panel over the middle and a button on the panel.
class PointerTest : public uitest::UiTestScene {
protected:
    PointerTest() {
        backdrop = MakeImage("Backdrop", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {1080, 1920});
        panel = MakeImage("Panel", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {800, 800});
        panelGroup = panel->sceneObject().AddComponent<CanvasGroup>();
        auto* buttonImage = MakeImage("Button", &panel->transform(), {0.5f, 0.5f}, {0, 0}, {400, 200});
        button = buttonImage->sceneObject().AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Screen centre (on the button), a point on the panel beside the button, and one outside.
    const Vec2 onButton{270, 480}, onPanel{270, 650}, outside{30, 30};

    Image* backdrop = nullptr;
    Image* panel = nullptr;
    CanvasGroup* panelGroup = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(PointerTest, RaycastListsEveryElementUnderThePointerTopmostFirst) {
    EXPECT_EQ(Names(events().RaycastAll(onButton)),
              (std::vector<std::string>{"Button", "Panel", "Backdrop"}));
    EXPECT_EQ(Names(events().RaycastAll(onPanel)), (std::vector<std::string>{"Panel", "Backdrop"}));

    // A later sibling draws over an earlier one, and a canvas of higher order over everything.
    auto* popup = MakeCanvas("Popup", 5);
    MakeImage("Notice", &popup->transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto* later = MakeImage("Sticker", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    EXPECT_EQ(Names(events().RaycastAll(onButton)),
              (std::vector<std::string>{"Notice", "Sticker", "Button", "Panel", "Backdrop"}));

    // Elements that do not catch the pointer are skipped.
    later->raycastTarget = false;
    popup->SetEnabled(false);
    EXPECT_EQ(Names(events().RaycastAll(onButton)),
              (std::vector<std::string>{"Button", "Panel", "Backdrop"}));
    panel->sceneObject().SetActive(false);
    EXPECT_EQ(Names(events().RaycastAll(onButton)), (std::vector<std::string>{"Backdrop"}));
}

TEST_F(PointerTest, AGroupThatDoesNotBlockLetsThePointerThrough) {
    panelGroup->blocksRaycasts = false;
    EXPECT_EQ(Names(events().RaycastAll(onButton)), (std::vector<std::string>{"Backdrop"}));
    Tap(onButton);
    EXPECT_EQ(clicks, 0);

    // An inner group cannot block again what an outer one let through...
    auto* inner = button->sceneObject().AddComponent<CanvasGroup>();
    inner->blocksRaycasts = true;
    EXPECT_EQ(Names(events().RaycastAll(onButton)), (std::vector<std::string>{"Backdrop"}));
    // ...unless it ignores its parents.
    inner->ignoreParentGroups = true;
    EXPECT_EQ(Names(events().RaycastAll(onButton)), (std::vector<std::string>{"Button", "Backdrop"}));
}

TEST_F(PointerTest, AClickNeedsThePressAndTheReleaseOnTheSameButton) {
    struct Case {
        const char* what;
        Vec2 down, up;
        int clicks;
    };
    const Case cases[] = {
        {"down and up on the button", onButton, onButton, 1},
        {"down on the button, up beside it", onButton, onPanel, 0},
        {"down beside it, up on the button", onPanel, onButton, 0},
        {"down and up on the empty area", outside, outside, 0},
        {"down and up on different points of the button", onButton, onButton + Vec2{60, 20}, 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(PointerTest, AnOtherButtonUnderTheReleaseDoesNotClickEither) {
    auto* otherImage = MakeImage("Other", &canvas->transform(), {0, 0}, {0, 0}, {200, 200});
    auto* other = otherImage->sceneObject().AddComponent<Button>();
    int otherClicks = 0;
    other->onClick.AddListener([&] { ++otherClicks; });
    Tap(onButton, {50, 50});
    Tap({50, 50}, onButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(otherClicks, 0);
}

TEST_F(PointerTest, ADisabledButtonDoesNotClickAndLooksDisabled) {
    button->interactable = false;
    Tap(onButton);
    EXPECT_EQ(clicks, 0);
    for (int i = 0; i < 3; ++i) engine.Tick(0.1f);  // the tint fades in over 0.1 s
    EXPECT_EQ(button->targetGraphic->tint(), button->colors.disabledColor);

    // A group above that is not interactable disables it too, while it still catches the
    // pointer (the tap does not fall through to the game).
    button->interactable = true;
    panelGroup->interactable = false;
    Tap(onButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(events().IsPointerOverGameObject());

    panelGroup->interactable = true;
    Tap(onButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, CodeCanPressAButton) {
    button->onClick.Invoke();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, PointerOverTheInterfaceOrTheGameArea) {
    backdrop->raycastTarget = false;  // a backdrop that is only decoration, as over the game
    EXPECT_FALSE(events().IsPointerOverGameObject()) << "no pointer seen yet";
    events().ProcessPointer(EventSystem::MOUSE_POINTER_ID, onButton, false);
    EXPECT_TRUE(events().IsPointerOverGameObject());
    events().ProcessPointer(EventSystem::MOUSE_POINTER_ID, outside, false);
    EXPECT_FALSE(events().IsPointerOverGameObject());
    EXPECT_TRUE(events().RaycastAll(outside).empty());
    EXPECT_FALSE(events().RaycastAll(onPanel).empty());
}

// Records what reaches it.
class Recorder : public Behaviour<Recorder>, public IPointerDownHandler, public IDragHandler {
public:
    std::vector<std::string> log;
    void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
    void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(PointerEventData& e) override { log.push_back("drag " + std::to_string(int(e.delta.y))); }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};

TEST_F(PointerTest, EventsBubbleToTheNearestHandlerAndDragsStartPastTheThreshold) {
    // The handler sits on the panel; presses on the button's picture (no handler of that
    // kind) reach it.
    auto* recorder = panel->sceneObject().AddComponent<Recorder>();
    const int mouse = EventSystem::MOUSE_POINTER_ID;
    events().ProcessPointer(mouse, onPanel, true);
    events().ProcessPointer(mouse, onPanel + Vec2{0, 4}, true);
    events().ProcessPointer(mouse, onPanel + Vec2{0, 12}, true);
    events().ProcessPointer(mouse, onPanel + Vec2{0, 20}, true);
    events().ProcessPointer(mouse, onPanel + Vec2{0, 20}, false);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"down", "begin", "drag 8", "drag 8", "end"}));

    // A drag taken by the panel cancels the button's click.
    recorder->log.clear();
    events().ProcessPointer(mouse, onButton, true);
    events().ProcessPointer(mouse, onButton + Vec2{0, 15}, true);
    events().ProcessPointer(mouse, onButton, false);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"begin", "drag 15", "end"}));
}

TEST_F(PointerTest, ScriptedMouseAndTouchInputReachTheButton) {
    auto script = std::make_shared<ScriptedInput>();
    engine.Service<InputSystem>().AddSource(script);
    events().readInput = true;
    script->Click(0, onButton);
    script->Tap(4, onButton);
    script->Tap(8, outside);
    for (int i = 0; i < 12; ++i) engine.Tick(1.0f / 60);
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, EachFingerIsItsOwnPointer) {
    auto* otherImage = MakeImage("Other", &canvas->transform(), {0, 0}, {0, 0}, {200, 200});
    auto* other = otherImage->sceneObject().AddComponent<Button>();
    int otherClicks = 0;
    other->onClick.AddListener([&] { ++otherClicks; });
    events().ProcessPointer(0, onButton, true);
    events().ProcessPointer(1, {50, 50}, true);
    events().ProcessPointer(1, {50, 50}, false);
    events().RemovePointer(0);  // lifted where it was
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 1);
}

}  // namespace
