// SPDX-License-Identifier: MIT
#pragma once

namespace engine {
class SceneManager;
}

// Our scene files: each scene is registered by name with the code that assembles it.
class SceneRegistry {
public:
    static constexpr const char* MAIN_SCENE = "Main";
    static constexpr const char* FIRST_SCENE = MAIN_SCENE;

    static void RegisterAll(engine::SceneManager& scenes);
};
