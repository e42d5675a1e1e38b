// SPDX-License-Identifier: MIT
#pragma once

#include "game/scene/InterfaceBuilder.h"

class AdManager2;
class GameManager;
class MultiplayerManager;
class ScoreManager;
class SettingsManager;
class SocialManager;
class SpawnManager;
class ThemeManager;
namespace engine {
class SceneObject;
}

// What the main scene's builders have made so far, handed to the builders after them, so that
// none of them looks a part up by its name. A builder fills in what it makes; a part it needs
// and finds empty is one the scene goes without (a test's partial scene, say).
struct SceneParts {
    GameManager* game = nullptr;
    SettingsManager* settings = nullptr;
    // The main camera's object (its engine::Camera is on it).
    engine::SceneObject* camera = nullptr;
    engine::SceneObject* bottomBun = nullptr;
    SpawnManager* spawner = nullptr;
    // The parent of the drawn path's pieces.
    engine::SceneObject* coursePath = nullptr;
    InterfaceBuilder::Interface ui;
    ScoreManager* score = nullptr;
    // The score's own canvas, made only when there is no interface to put the digits on.
    engine::SceneObject* scoreCanvas = nullptr;
    MultiplayerManager* versus = nullptr;
    AdManager2* video = nullptr;
    // The games screens' SocialManager: sign-in, achievements and leaderboards.
    SocialManager* social = nullptr;
    ThemeManager* theme = nullptr;
};
