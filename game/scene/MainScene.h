// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include <vector>

#include "platform/engine/SceneManager.h"

namespace engine {
class Scene;
}

// Assembles the main scene: the profile, settings and sound, and the round's managers.
class MainScene {
public:
    static constexpr int SOUND_POOL_SIZE = 8;
    // Starts the work that needs no scene (the sound synthesis) on a thread of its own, once a run.
    static void Prepare();
    static void Build(engine::Scene& scene);
    // The same in steps, for a load spread over frames.
    static std::vector<engine::SceneManager::Step> Steps();
    // Skin definitions drawn a frame while the catalogue loads in the background.
    static constexpr std::size_t SKINS_PER_FRAME = 3;
};
