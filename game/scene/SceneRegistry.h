// SPDX-License-Identifier: MIT
#pragma once

#include "game/scene/SceneBackends.h"

namespace engine {
class SceneManager;
}

// Our scene files: each scene is registered by name with the code that assembles it. A run
// starts in the splash, which loads the main scene.
class SceneRegistry {
public:
    static constexpr const char* SPLASH_SCENE = "Splash";
    static constexpr const char* MAIN_SCENE = "Main";
    static constexpr const char* FIRST_SCENE = SPLASH_SCENE;

    // `makeBackends` makes the main scene's desktop, HTTP, analytics and reminder backends each
    // time it loads (app/'s DesktopBackends::Make for a run on this machine).
    static void RegisterAll(engine::SceneManager& scenes, MakeSceneBackends makeBackends);
};
