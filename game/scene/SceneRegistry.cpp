// SPDX-License-Identifier: MIT
#include "game/scene/SceneRegistry.h"

#include "game/scene/MainScene.h"
#include "game/scene/SplashScene.h"
#include "platform/engine/SceneManager.h"

void SceneRegistry::RegisterAll(engine::SceneManager& scenes, MakeSceneBackends makeBackends) {
    scenes.Register(SPLASH_SCENE, [](engine::Scene& scene) { SplashScene::Build(scene); });
    // The sounds are synthesised meanwhile, while the splash shows.
    MainScene::Prepare();
    scenes.Register(MAIN_SCENE, MainScene::Steps(std::move(makeBackends)));
}
