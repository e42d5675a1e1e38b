// SPDX-License-Identifier: MIT
#pragma once

namespace engine {
class Scene;
}

// Assembles the main scene: the profile, settings and sound, and the round's managers.
class MainScene {
public:
    static constexpr int SOUND_POOL_SIZE = 8;
    static void Build(engine::Scene& scene);
};
