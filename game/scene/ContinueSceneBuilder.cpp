// SPDX-License-Identifier: MIT
#include "game/scene/ContinueSceneBuilder.h"

#include <string>

#include "game/presentation/SoundManager.h"
#include "game/presentation/ThemeElement.h"
#include "game/round/GameManager.h"
#include "game/scene/Anchors.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/scene/InterfacePalette.h"
#include "game/scene/SceneParts.h"
#include "game/scene/Widgets.h"
#include "game/services/AdManager2.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Required.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextureFactory.h"
#include "platform/services/HouseVideoProvider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

using engine::Button;
using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::SceneObject;
using engine::Text;
using engine::Vec2;
using namespace InterfacePalette;
using namespace Anchors;

namespace {

const Color SHADE{0, 0, 0, 0.6f};

// The card's words: ink that follows the theme, over as many lines as they need.
Text* MakeText(const std::string& name, RectTransform& parent, Vec2 position, Vec2 size,
               const std::string& content, int fontSize, bool bold) {
    Text* text = Widgets::Label(name, parent, CENTER, position, size, content, fontSize, INK, bold);
    text->wrap = true;
    return text;
}

Button* MakeButton(const std::string& name, RectTransform& parent, Vec2 position, Vec2 size,
                   const std::string& label, Color color, Text** labelOut = nullptr) {
    Button* button = Widgets::MakeButton(name, parent, CENTER, position, size, label, color, 72);
    if (labelOut) *labelOut = button->sceneObject().GetComponentInChildren<Text>();
    return button;
}

// A panel of the card: its message and its one control.
RectTransform* MakePanel(const std::string& name, RectTransform& card, const std::string& message) {
    auto* panel = RectTransform::Create(name, &card.transform());
    panel->SetStretch();
    MakeText("Message", *panel, {0, 60}, {840, 220}, message, 54, false);
    return panel;
}

RectTransform& InterfaceRoot(const SceneParts& parts) {
    if (parts.ui.canvas) return RectTransform::Of(parts.ui.canvas->sceneObject());
    // A scene without the interface canvas still gets a working screen, over everything else.
    auto* own = SceneObject::Create("ContinueCanvas");
    auto* canvas = own->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 10;
    canvas->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
    return RectTransform::Of(*own);
}

}  // namespace

AdManager2* ContinueSceneBuilder::Build(SceneParts& parts, std::shared_ptr<services::RewardedVideo> network) {
    auto* ads = SceneObject::Create("AdManager2")->AddComponent<AdManager2>();
    ads->Network = network ? std::move(network) : std::make_shared<services::HouseVideoProvider>();

    RectTransform& root = InterfaceRoot(parts);
    auto* screen = RectTransform::Create(CONTINUE_SCREEN, &root.transform());
    screen->SetStretch();
    auto* shade = RectTransform::Create("Shade", &screen->transform());
    shade->SetStretch();
    auto* shadeImage = shade->sceneObject().AddComponent<Image>();
    shadeImage->color = SHADE;
    shadeImage->raycastTarget = true;  // no tap reaches the game under the screen

    Image* cardImage = Widgets::Card("Card", *screen, CENTER, {0, 120}, {920, 860}, CREAM);
    cardImage->raycastTarget = false;
    Widgets::Themed(*cardImage, ThemeColor::Overlay);
    RectTransform* card = &RectTransform::Of(cardImage->sceneObject());
    MakeText("Title", *card, {0, 300}, {800, 170}, "OOPS!", 130, true);

    RectTransform* free = MakePanel(FREE_PANEL, *card, "That one slipped.\nThe next one's on the house.");
    Text* continueLabel = nullptr;
    Button* cont =
        MakeButton(CONTINUE_BUTTON, *free, {0, -250}, {620, 190}, "CONTINUE", LETTUCE, &continueLabel);
    cont->onClick.AddListener([] {
        if (engine::Require<GameManager>()) GameManager::Instance->ContinuePressed();
    });

    RectTransform* watch = MakePanel(WATCH_AD_PANEL, *card, "Watch a short video\nto keep stacking.");
    Button* video = MakeButton(WATCH_VIDEO_BUTTON, *watch, {0, -250}, {620, 190}, "WATCH VIDEO", MUSTARD);
    video->onClick.AddListener([] {
        AdManager2* ads = AdManager2::Instance;
        if (!ads) return;
        if (!ads->RewardedAvailable()) {
            ads->ChangeToFree();  // the video went away meanwhile: the free continue still stands
            return;
        }
        ads->ShowRewardedAd([] {
            // Pays only while this continue is still on offer.
            if (engine::Require<GameManager>() && GameManager::Instance->State == GameState::Continue)
                GameManager::Instance->ContinuePressed();
        });
    });

    RectTransform* offline = MakePanel(NO_INTERNET_PANEL, *card, "You are offline.\nNo videos right now.");
    Button* retry = MakeButton(RETRY_BUTTON, *offline, {0, -250}, {620, 190}, "TRY AGAIN", INK);
    retry->onClick.AddListener([] {
        if (engine::Require<AdManager2>()) AdManager2::Instance->CheckNoInternet();
    });

    Button* decline = MakeButton(NO_THANKS_BUTTON, *screen, {0, -470}, {520, 160}, "NO THANKS", INK);
    decline->onClick.AddListener([] {
        if (engine::Require<AdManager2>()) AdManager2::Instance->NoThanksClicked();
    });

    ads->ContinueAdText = continueLabel;
    ads->ContinueScreen = &screen->sceneObject();
    ads->_freePanel = &free->sceneObject();
    ads->_watchAdPanel = &watch->sceneObject();
    ads->_noInternetPanel = &offline->sceneObject();
    if (parts.ui.pauseButton)
        ads->_objectsToDisableForContinueScreen.push_back(&parts.ui.pauseButton->sceneObject());
    ads->ChangeToFree();
    screen->sceneObject().SetActive(false);
    parts.video = ads;
    return ads;
}
