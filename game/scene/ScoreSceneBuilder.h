// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace audio {
class SoundLibrary;
}
class GameManager;
struct SceneParts;
class IngredientKey;
class ScoreManager;
class ScoreNumber;
class TastyText;
class TopBun;

// Puts the score display, the floating words, the key pickups and the top bun into the scene
// being built: the score digits on the interface's HUD (a small canvas of their own when the
// scene has no interface), the score manager with the level table of content/score_levels.json,
// and the templates of the key, the top bun and its toothpick, which it hands to the game manager
// and the spawner.
class ScoreSceneBuilder {
public:
    // Names other parts and tests look for.
    static constexpr const char* HUD = "Hud";
    static constexpr const char* SCORE_ROW = "Score";
    static constexpr const char* TOP_BUN_TEMPLATE = "Top Bun";
    static constexpr const char* TOOTHPICK_TEMPLATE = "Toothpick";
    static constexpr const char* TOOTHPICK_PIVOT = "Toothpick Pivot";
    static constexpr const char* KEY_TEMPLATE = "Ingredient Key";
    static constexpr const char* STAR_EXPLOSION_TEMPLATE = "Star Explosion";
    static constexpr const char* TASTY_TEXT_TEMPLATE = "Tasty Text";
    static constexpr const char* LUCKY_TEXT_TEMPLATE = "Lucky Text";
    static constexpr const char* SCORE_NUMBER_TEMPLATE = "Score Number";

    // The score row: below the top edge of the screen (canvas units).
    static constexpr engine::Vec2 SCORE_POSITION{0, -150};
    static constexpr float DIGIT_SPACING = -16;  // the outlines overlap a little
    // Top bun (world units): as wide as the bottom bun, this tall; toothpick length and speed
    // (it slides its 30 units in 40 physics steps).
    static constexpr float TOP_BUN_HEIGHT = 1.9f;
    static constexpr float TOOTHPICK_LENGTH = 2.7f;
    static constexpr float TOOTHPICK_SPEED = 0.75f;
    static constexpr float TOOTHPICK_TILT = -7;  // degrees, leaning right
    // Draw order among the world's sprites and lines (ingredient lines are at 10).
    static constexpr int TOOTHPICK_SORTING_ORDER = 11;
    static constexpr int TOP_BUN_SORTING_ORDER = 12;
    static constexpr int KEY_SORTING_ORDER = 13;
    static constexpr float TEXT_RISE_SECONDS = 1.4f;

    // Builds into the scene being built (or the active one); `parts.game` and `parts.spawner`
    // are linked before they wake. The digits go on `parts.ui.hud` when there is one.
    static ScoreManager* Build(const audio::SoundLibrary& sounds, SceneParts& parts);

    // The templates, made once per engine in its template scene.
    static TopBun* TopBunTemplate(const audio::SoundLibrary& sounds);
    static IngredientKey* KeyTemplate(const audio::SoundLibrary& sounds);
    static TastyText* FloatingTextTemplate(const char* name, int fontSize, engine::Color light,
                                           engine::Color dark);
    static ScoreNumber* ScoreNumberTemplate();
};
