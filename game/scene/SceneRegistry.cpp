// SPDX-License-Identifier: MIT
#include "game/scene/SceneRegistry.h"

#include "game/scene/MainScene.h"
#include "platform/engine/SceneManager.h"

void SceneRegistry::RegisterAll(engine::SceneManager& scenes) {
    scenes.Register(MAIN_SCENE, [](engine::Scene& scene) { MainScene::Build(scene); });
}
