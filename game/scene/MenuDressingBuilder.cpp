// SPDX-License-Identifier: MIT
#include "game/scene/MenuDressingBuilder.h"

#include "game/presentation/ArrowBounce.h"
#include "game/presentation/BurgerBackground.h"
#include "game/presentation/DetectAspect.h"
#include "game/presentation/Flasher.h"
#include "game/presentation/Glare.h"
#include "game/presentation/GuiFloater.h"
#include "game/presentation/HookToCanvasElement.h"
#include "game/presentation/StartCanvasSettings.h"
#include "game/presentation/ThemeColor.h"
#include "game/presentation/ThemeElement.h"
#include "game/round/GameManager.h"
#include "game/scene/Anchors.h"
#include "game/scene/InterfacePalette.h"
#include "game/scene/TitleArt.h"
#include "game/scene/Widgets.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using engine::Color;
using engine::RectTransform;
using engine::SceneObject;
using engine::Text;
using engine::Vec2;
using namespace Anchors;

namespace {

// A streak of light that crosses the button when its animator gets "Toggle", then waits at the
// left edge, unseen, for the next one.
void AddGlare(RectTransform& button, float delay) {
    Vec2 size = button.sizeDelta();
    auto* streak = RectTransform::Create("Glare", &button.transform());
    streak->SetFixed(CENTER, {-size.x / 2 + 40, 0}, {56, size.y - 36});
    auto* image = streak->sceneObject().AddComponent<engine::Image>();
    image->sprite = TitleArt::Glint();
    image->color = Color{1, 1, 1, 0.55f};
    image->raycastTarget = false;
    auto* group = streak->sceneObject().AddComponent<engine::CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* anim = streak->sceneObject().AddComponent<engine::Animator>();
    const float left = -size.x / 2 + 40, right = size.x / 2 - 40;
    anim->AddState({"Idle", {{.rect = streak, .anchoredPosition = Vec2{left, 0}}, {.group = group, .alpha = 0.0f}}});
    anim->AddState({"Middle", {{.rect = streak, .anchoredPosition = Vec2{0, 0}}, {.group = group, .alpha = 1.0f}}});
    anim->AddState({"Out", {{.rect = streak, .anchoredPosition = Vec2{right, 0}}, {.group = group, .alpha = 0.0f}}});
    anim->AddTransition({"Idle", "Middle", Glare::TRIGGER, 0.3f, {}, engine::Ease::InQuad});
    anim->AddTransition({"Middle", "Out", "", 0.3f, {}, engine::Ease::OutQuad});
    anim->AddTransition({"Out", "Idle", "", 0, {}});
    anim->Play("Idle");
    auto* glare = button.sceneObject().AddComponent<Glare>();
    glare->_delay = delay;
    glare->_anim = anim;
}

void StartAs(RectTransform* panel, bool on) {
    if (!panel) return;
    auto* group = panel->sceneObject().GetComponent<engine::CanvasGroup>();
    if (!group) return;
    auto* start = panel->sceneObject().AddComponent<StartCanvasSettings>();
    start->_group = group;
    start->_on = on;
}

}  // namespace

void MenuDressingBuilder::Background(RectTransform& menu) {
    auto* rect = RectTransform::Create(BACKGROUND, &menu.transform());
    rect->SetStretch();
    auto* image = rect->sceneObject().AddComponent<engine::RawImage>();
    image->texture = TitleArt::BackgroundTile();
    image->raycastTarget = false;
    // Tiles of one size in any window: a wider one shows more of them.
    image->uvRect = {0, 0, 1080 / BACKGROUND_TILE, 1920 / BACKGROUND_TILE};
    auto* scroll = rect->sceneObject().AddComponent<BurgerBackground>();
    scroll->_img = image;
    scroll->_tileSize = BACKGROUND_TILE;
    scroll->_speed = BACKGROUND_SPEED;
}

RectTransform* MenuDressingBuilder::Title(RectTransform& menu) {
    auto* title = RectTransform::Create(TITLE, &menu.transform());
    title->SetFixed(TOP, {0, -230}, {665.1f, 662.4f});
    // The drifting part rests on the title's own anchor point, where a floater drifts about
    // its resting place.
    auto* drift = RectTransform::Create("TitleDrift", &title->transform());
    drift->SetAnchors({0, 0}, {1, 1});
    drift->SetPivot(TOP);
    drift->SetOffsetMin({0, 0});
    drift->SetOffsetMax({0, 0});
    drift->sceneObject().AddComponent<GuiFloater>();

    auto* logo = RectTransform::Create("Logo", &drift->transform());
    logo->SetAnchors({0.1f, 0.22f}, {0.9f, 1});
    logo->SetOffsetMin({0, 0});
    logo->SetOffsetMax({0, 0});
    auto* image = logo->sceneObject().AddComponent<engine::Image>();
    image->sprite = TitleArt::Logo();
    image->preserveAspect = true;
    image->raycastTarget = false;

    Text* name = Widgets::MakeText("TitleText", *drift, CENTER, {0, 0}, {100, 100}, "PLONKWICH", 150,
                                   InterfacePalette::CREAM, true);
    auto& nameRect = RectTransform::Of(name->sceneObject());
    nameRect.SetAnchors({0, 0}, {1, 0.26f});
    nameRect.SetOffsetMin({0, 0});
    nameRect.SetOffsetMax({0, 0});
    Widgets::Themed(*name, ThemeColor::Main);
    return title;
}

void MenuDressingBuilder::Dress(const InterfaceBuilder::Interface& ui, RectTransform& title, GameManager& game) {
    auto* aspect = ui.canvas->sceneObject().AddComponent<DetectAspect>();
    aspect->_title = &title;

    // The two play buttons glint out of step.
    if (ui.playButton) AddGlare(RectTransform::Of(ui.playButton->sceneObject()), 4);
    if (ui.endPlayButton) AddGlare(RectTransform::Of(ui.endPlayButton->sceneObject()), 5);

    // The settings and pause panels start hidden and out of the pointer's way.
    StartAs(ui.settingsPanel.get(), false);
    StartAs(ui.pauseMenu.get(), false);

    // The first-run hint: an arrow in the world that keeps to its spot on the main menu and
    // points at the key balance, until the first unlock. The spot is on the screen's middle
    // line, which the camera keeps on the world's x = 0, so the arrow's local x is its world x;
    // it rides out of sight with the menu when a game starts.
    RectTransform* menu = ui.mainMenu.get();
    auto* spot = RectTransform::Create("FirstRunSpot", &menu->transform());
    spot->SetFixed(TOP, {0, -137}, {10, 10});  // level with the key icon's middle
    SceneObject* hint = SceneObject::Create(FIRST_RUN_ARROW);
    hint->AddComponent<HookToCanvasElement>()->_transform = spot;
    SceneObject* arrow = SceneObject::Create("Arrow", &hint->transform());
    arrow->transform().SetLocalPosition({2.3f, 0, 0});
    auto* sprite = arrow->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = TitleArt::Arrow();
    sprite->flipX = true;  // pointing right, at the keys
    sprite->color = InterfacePalette::MUSTARD;
    sprite->sortingOrder = 50;
    arrow->AddComponent<ArrowBounce>()->_movement = 0.4f;
    arrow->AddComponent<Flasher>()->_sprite = sprite;
    hint->SetActive(false);  // shown at the first frame on a new profile
    game._tutorialArrow = hint;
}
