// SPDX-License-Identifier: MIT
// The pointer and the controls keep what they found about the interface between frames; these
// cases change the interface under a pointer that does not move and check that hover, clicks
// and tints follow at once, whichever way the change is made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiSystem.h"

using namespace engine;

namespace {

constexpr int MOUSE = EventSystem::MOUSE_POINTER_ID;

// A backdrop, a panel with a canvas group, and a button that is set up hidden in some way; the
// pointer rests where the button is (or will be).
class InterfaceChangeTest : public uitest::UiTestScene {
public:
    InterfaceChangeTest() {
        backdrop = MakeImage("Backdrop", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {1080, 1920});
        backdrop->raycastTarget = false;  // decoration, so "nothing under the pointer" is visible
        panel = RectTransform::Create("Panel", &canvas->transform());
        panel->SetFixed({0.5f, 0.5f}, {0, 0}, {800, 800});
        group = panel->sceneObject().AddComponent<CanvasGroup>();
    }

    Button* MakeButton(Transform* parent, Vec2 position = {}) {
        auto* image = MakeImage("Button", parent, {0.5f, 0.5f}, position, {400, 200});
        auto* b = image->sceneObject().AddComponent<Button>();
        b->onClick.AddListener([this] { ++clicks; });
        return b;
    }
    // One frame of a pointer resting (or pressed) at the screen centre.
    void Rest(bool pressed = false) { events().ProcessPointer(MOUSE, centre, pressed); }
    SceneObject* Over() { return engine.Service<EventSystem>().pointer(MOUSE)->pointerEnter.get(); }
    void Frame() { engine.Tick(1.0f / 60); }

    const Vec2 centre{270, 480};
    Image* backdrop = nullptr;
    RectTransform* panel = nullptr;
    CanvasGroup* group = nullptr;
    int clicks = 0;
};

struct Change {
    const char* what;
    // Makes the button (made on the panel at the centre) miss the pointer, and puts it back.
    std::function<void(Button&)> hide, show;
};

TEST_F(InterfaceChangeTest, AButtonAppearingUnderAStillPointerIsHoveredAndClicked) {
    auto* elsewhere = RectTransform::Create("Elsewhere", &canvas->transform());
    auto* inactive = RectTransform::Create("Inactive", &canvas->transform());
    inactive->sceneObject().SetActive(false);
    Canvas* top = MakeCanvas("Top", 3);
    MakeImage("Sheet", &top->transform(), {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    top->SetEnabled(false);
    auto rect = [](Button& b) -> RectTransform& { return RectTransform::Of(b.sceneObject()); };
    const std::vector<Change> changes = {
        {"its object activated", [](Button& b) { b.sceneObject().SetActive(false); },
         [](Button& b) { b.sceneObject().SetActive(true); }},
        {"its graphic enabled", [](Button& b) { b.targetGraphic->SetEnabled(false); },
         [](Button& b) { b.targetGraphic->SetEnabled(true); }},
        {"its graphic made a ray-cast target", [](Button& b) { b.targetGraphic->raycastTarget = false; },
         [](Button& b) { b.targetGraphic->raycastTarget = true; }},
        {"the group above made to block", [this](Button&) { group->blocksRaycasts = false; },
         [this](Button&) { group->blocksRaycasts = true; }},
        {"the group above disabled",
         [this](Button&) {
             group->SetEnabled(true);
             group->blocksRaycasts = false;
         },
         [this](Button&) { group->SetEnabled(false); }},
        {"moved under the pointer",
         [](Button& b) {
             b.transform().SetPosition({30, 30, 0});
         },
         [this](Button& b) {
             b.transform().SetPosition({centre.x, centre.y, 0});
         }},
        {"made wider",
         [rect](Button& b) {
             rect(b).SetPivot({1, 0.5f});
             rect(b).SetAnchoredPosition({100, 0});
             rect(b).SetSizeDelta({50, 200});
         },
         [rect](Button& b) {
             rect(b).SetSizeDelta({400, 200});
         }},
        {"its pivot moved",
         [rect](Button& b) {
             rect(b).SetPivot({-1, 0.5f});
         },
         [rect](Button& b) {
             rect(b).SetPivot({0.5f, 0.5f});
         }},
        {"moved out of an inactive branch",
         [inactive](Button& b) { b.transform().SetParent(&inactive->transform()); },
         [this](Button& b) { b.transform().SetParent(&panel->transform()); }},
        {"moved out of a branch that lets the pointer through",
         [elsewhere](Button& b) {
             if (!elsewhere->sceneObject().GetComponent<CanvasGroup>())
                 elsewhere->sceneObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
             b.transform().SetParent(&elsewhere->transform());
         },
         [this](Button& b) { b.transform().SetParent(&panel->transform()); }},
        {"a cover above it removed",
         [this](Button&) {
             MakeImage("Cover", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {50, 50});
         },
         [this](Button&) { Destroy(canvas->sceneObject().FindChild("Cover")); }},
        {"a canvas over it disabled", [top](Button&) { top->SetEnabled(true); },
         [top](Button&) { top->SetEnabled(false); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        Button* button = MakeButton(&panel->transform());
        c.hide(*button);
        Rest();
        Frame();
        ASSERT_NE(Over(), &button->sceneObject());
        EXPECT_NE(button->currentState(), Selectable::State::Highlighted);

        c.show(*button);
        Rest();
        Frame();
        EXPECT_EQ(Over(), &button->sceneObject());
        EXPECT_EQ(button->currentState(), Selectable::State::Highlighted);
        Rest(true);
        Rest(false);
        EXPECT_EQ(clicks, 1);

        // Gone again: the pointer leaves it and a tap does nothing.
        c.hide(*button);
        Rest();
        EXPECT_NE(Over(), &button->sceneObject());
        EXPECT_NE(button->currentState(), Selectable::State::Highlighted);
        Tap(centre);
        EXPECT_EQ(clicks, 1);

        Destroy(&button->sceneObject());
        if (SceneObject* cover = canvas->sceneObject().FindChild("Cover")) Destroy(cover);
        top->SetEnabled(false);
        group->SetEnabled(true);
        group->blocksRaycasts = true;
        Frame();
    }
}

TEST_F(InterfaceChangeTest, AButtonCreatedOrRemovedUnderAStillPointer) {
    Rest();
    EXPECT_EQ(Over(), nullptr);
    Button* button = MakeButton(&panel->transform());
    Rest();
    EXPECT_EQ(Over(), &button->sceneObject());
    Tap(centre);
    EXPECT_EQ(clicks, 1);

    // Removal waits for the end of the frame, but the pointer stops meeting it at once.
    Destroy(&button->sceneObject());
    Rest();
    EXPECT_EQ(Over(), nullptr);
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    Frame();
    Rest();
    EXPECT_EQ(Over(), nullptr);

    // A picture added to an element already there makes it catch the pointer.
    auto* bare = RectTransform::Create("Bare", &panel->transform());
    bare->SetFixed({0.5f, 0.5f}, {0, 0}, {100, 100});
    Rest();
    EXPECT_EQ(Over(), nullptr);
    bare->sceneObject().AddComponent<Image>();
    Rest();
    EXPECT_EQ(Over(), &bare->sceneObject());
    // And its removal (at the end of the frame) lets the pointer through again.
    Destroy(bare->sceneObject().GetComponent<Image>());
    Frame();
    Rest();
    EXPECT_EQ(Over(), nullptr);
    Destroy(&bare->sceneObject());
    Frame();

    // A panel removed with a button on it, the same.
    Button* again = MakeButton(&panel->transform());
    Rest();
    EXPECT_EQ(Over(), &again->sceneObject());
    Destroy(&panel->sceneObject());
    Rest();
    EXPECT_EQ(Over(), nullptr);
    Frame();
    Rest();
    EXPECT_EQ(Over(), nullptr);
}

// Records enter and exit.
class HoverLog : public Behaviour<HoverLog>, public IPointerEnterHandler, public IPointerExitHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(PointerEventData&) override { log->push_back("enter " + sceneObject().name()); }
    void OnPointerExit(PointerEventData&) override { log->push_back("exit " + sceneObject().name()); }
};

TEST_F(InterfaceChangeTest, TheHoverChainFollowsAnElementMovedToAnotherParent) {
    std::vector<std::string> log;
    auto* other = RectTransform::Create("Other", &canvas->transform());
    for (RectTransform* parent : {panel, other}) parent->sceneObject().AddComponent<HoverLog>()->log = &log;
    auto* picture = MakeImage("Picture", &panel->transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    picture->sceneObject().AddComponent<HoverLog>()->log = &log;
    Rest();
    EXPECT_EQ(log, (std::vector<std::string>{"enter Panel", "enter Picture"}));
    log.clear();
    Rest();
    EXPECT_TRUE(log.empty());

    // Same place on the screen, the same element under the pointer, another parent above it.
    picture->transform().SetParent(&other->transform());
    Rest();
    EXPECT_EQ(log, (std::vector<std::string>{"exit Panel", "enter Other"}));
}

TEST_F(InterfaceChangeTest, AGroupTurnedNonInteractableStopsClicksAtOnceAndTheTintFollows) {
    Button* button = MakeButton(&panel->transform());
    button->colors.fadeDuration = 0;
    auto* inner = RectTransform::Create("Inner", &panel->transform());
    inner->sceneObject().AddComponent<CanvasGroup>()->interactable = false;
    const std::vector<Change> changes = {
        {"the group's flag", [this](Button&) { group->interactable = false; },
         [this](Button&) { group->interactable = true; }},
        {"a group added above",
         [this](Button&) { canvas->sceneObject().AddComponent<CanvasGroup>()->interactable = false; },
         [this](Button&) { Destroy(canvas->sceneObject().GetComponent<CanvasGroup>()); }},
        {"moved under a group that is not interactable",
         [inner](Button& b) { b.transform().SetParent(&inner->transform()); },
         [this](Button& b) { b.transform().SetParent(&panel->transform()); }},
        {"the group's object deactivated and a group added to it while off",
         [this](Button&) {
             panel->sceneObject().SetActive(false);
             panel->sceneObject().AddComponent<CanvasGroup>()->interactable = false;
             panel->sceneObject().SetActive(true);
         },
         [this](Button&) { panel->sceneObject().GetComponents<CanvasGroup>().back()->interactable = true; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        Frame();
        ASSERT_NE(button->targetGraphic->tint(), button->colors.disabledColor);

        c.hide(*button);
        EXPECT_FALSE(button->IsInteractable());
        Tap(centre);
        EXPECT_EQ(clicks, 0);
        Frame();
        EXPECT_EQ(button->targetGraphic->tint(), button->colors.disabledColor);

        c.show(*button);
        Frame();  // a removed group goes at the end of the frame
        EXPECT_TRUE(button->IsInteractable());
        Tap(centre);
        EXPECT_EQ(clicks, 1);
        Frame();
        EXPECT_NE(button->targetGraphic->tint(), button->colors.disabledColor);
    }

    // An inner group that ignores its parents makes the control interactable under one that is
    // not; disabling it brings the outer one back.
    group->interactable = false;
    auto* own = button->sceneObject().AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    EXPECT_TRUE(button->IsInteractable());
    own->SetEnabled(false);
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(InterfaceChangeTest, AControlWithoutAPictureTakesOneAddedLater) {
    auto* element = RectTransform::Create("Bare", &panel->transform());
    auto* button = element->sceneObject().AddComponent<Button>();
    button->colors.fadeDuration = 0;
    button->interactable = false;
    Frame();
    Frame();
    EXPECT_FALSE(button->targetGraphic);
    auto* picture = element->sceneObject().AddComponent<Image>();
    Frame();
    EXPECT_EQ(button->targetGraphic.get(), picture);
    EXPECT_EQ(picture->tint(), button->colors.disabledColor);
}

TEST_F(InterfaceChangeTest, GroupAlphaFollowsMovesAndRemovals) {
    auto* image = MakeImage("Picture", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto alpha = [&] {
        UiMesh mesh;
        image->BuildScreenMesh(mesh);
        return mesh.vertices.at(0).color.a;
    };
    group->alpha = 0.5f;
    EXPECT_FLOAT_EQ(alpha(), 1);
    image->transform().SetParent(&panel->transform());
    EXPECT_FLOAT_EQ(alpha(), 0.5f);
    auto* own = image->sceneObject().AddComponent<CanvasGroup>();
    own->alpha = 0.5f;
    EXPECT_FLOAT_EQ(alpha(), 0.25f);
    Destroy(own);
    Frame();
    EXPECT_FLOAT_EQ(alpha(), 0.5f);
    // Inactive, the picture still reports what it would show.
    panel->sceneObject().SetActive(false);
    panel->sceneObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    EXPECT_FLOAT_EQ(alpha(), 0.25f);
}

TEST_F(InterfaceChangeTest, AnIdleInterfaceIsNotWalkedAgain) {
    MakeButton(&panel->transform());
    const RaycastTargetCache& cache = engine.Service<UiSystem>().raycastTargetCache();
    Rest();
    Frame();
    const uint64_t before = cache.rebuilds();
    // Frames with a resting pointer, flags flipped and elements moved: nothing joins or leaves.
    for (int i = 0; i < 10; ++i) {
        group->blocksRaycasts = i % 2 == 0;
        panel->transform().SetPosition({270.0f + static_cast<float>(i), 480, 0});
        Rest();
        Frame();
    }
    EXPECT_EQ(cache.rebuilds(), before);
    MakeImage("New", &panel->transform(), {0.5f, 0.5f}, {0, 0}, {10, 10});
    Rest();
    EXPECT_EQ(cache.rebuilds(), before + 1);
}

}  // namespace
