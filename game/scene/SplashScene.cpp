// SPDX-License-Identifier: MIT
#include "game/scene/SplashScene.h"

#include "game/presentation/SplashManager.h"
#include "game/progression/SaveManager.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/scene/InterfacePalette.h"
#include "game/scene/TitleArt.h"
#include "game/scene/Widgets.h"
#include "game/services/NativeManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using engine::RectTransform;
using engine::SceneObject;

void SplashScene::Build(engine::Scene&) {
    // Both live for the whole run; the main scene's copies remove themselves.
    SceneObject::Create("SaveManager")->AddComponent<SaveManager>();
    SceneObject::Create("NativeManager")->AddComponent<NativeManager>();

    auto* cameraObject = SceneObject::Create("Splash Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>()->backgroundColor = engine::Color::FromHex("#2B2F4A");

    auto* canvasObject = SceneObject::Create("Splash Canvas");
    canvasObject->AddComponent<engine::Canvas>()->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
    RectTransform& root = RectTransform::Of(*canvasObject);

    auto* logo = RectTransform::Create("Logo", &root.transform());
    logo->SetFixed({0.5f, 0.5f}, {0, 260}, {560, 560});
    auto* image = logo->sceneObject().AddComponent<engine::Image>();
    image->sprite = TitleArt::Logo();
    image->raycastTarget = false;
    Widgets::MakeText("Title", root, {0.5f, 0.5f}, {0, -80}, {1000, 180}, "PLONKWICH", 140,
                      InterfacePalette::CREAM, true);
    engine::Text* message = Widgets::MakeText(SPLASH_TEXT, root, {0.5f, 0.5f}, {0, -330}, {1000, 110}, "", 64,
                                              InterfacePalette::MUSTARD);
    message->color.a = 0;  // the first message fades in

    // The cover, in the main menu's own colour, so the main scene's fade-out continues it.
    RectTransform* fader = Widgets::Panel(FADER, root);
    auto* shade = RectTransform::Create("Cover", &fader->transform());
    shade->SetStretch();
    shade->sceneObject().AddComponent<engine::Image>()->color = InterfacePalette::INK;
    auto* faderGroup = fader->sceneObject().GetComponent<engine::CanvasGroup>();
    faderGroup->interactable = false;
    faderGroup->blocksRaycasts = false;

    // Built inactive and woken once configured, as a scene file's object is.
    auto* managerObject = SceneObject::Create("SplashManager");
    managerObject->SetActive(false);
    auto* splash = managerObject->AddComponent<SplashManager>();
    splash->_splashText = message;
    splash->_fader = faderGroup;
    managerObject->SetActive(true);
}
