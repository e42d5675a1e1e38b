// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "game/scene/SceneBackends.h"
#include "platform/engine/SceneManager.h"

namespace engine {
class Scene;
}

// Assembles the main scene: the profile, settings and sound, and the round's managers. What each
// builder makes goes into one SceneParts record that the builders after it are handed.
class MainScene {
public:
    static constexpr int SOUND_POOL_SIZE = 8;
    // Starts the work that needs no scene (the sound synthesis) on a thread of its own, once a run.
    static void Prepare();
    // `makeBackends` gives the services their desktop, HTTP, analytics and reminder backends.
    static void Build(engine::Scene& scene, MakeSceneBackends makeBackends);
    // The same in steps, for a load spread over frames.
    static std::vector<engine::SceneManager::Step> Steps(MakeSceneBackends makeBackends);
    // Skin definitions drawn a frame while the catalogue loads in the background.
    static constexpr std::size_t SKINS_PER_FRAME = 3;
};
