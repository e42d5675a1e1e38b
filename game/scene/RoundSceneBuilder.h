// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace audio {
class SoundLibrary;
}
class SpawnManager;
struct SceneParts;

// Puts the heart of a round into the scene being built: the main camera (when the scene has
// none yet), the canvas markers of the spawn point and the bottom bun, the bottom bun's body,
// the kill line, the courses, the drawn path, the ingredient templates and the spawner, and
// links the spawner into the game manager.
class RoundSceneBuilder {
public:
    // Half the height the main camera shows, in world units.
    static constexpr float CAMERA_SIZE = 14;
    // The kill line's resting height; in a game it sits 6 below that (the game manager moves it).
    static constexpr float KILL_LINE_Y = -12;
    static constexpr float KILL_LINE_HALF_WIDTH = 40;
    static constexpr float KILL_LINE_RADIUS = 2.5f;
    // The play column: a portrait view of this shape (width / height) stays whole and centred in
    // any window; a wider window shows more background at the sides, a narrower one above and
    // below.
    static constexpr float COLUMN_ASPECT = 1080.0f / 1920.0f;
    // Canvas markers (reference units of the column): the course origin below its top edge, the
    // bottom bun's place above its bottom edge.
    static constexpr engine::Vec2 SPAWN_POINT_FROM_TOP{0, -450};
    static constexpr engine::Vec2 BOTTOM_BUN_FROM_BOTTOM{0, 200};
    // The drawn path: a thin white line, a little see-through.
    static constexpr float PATH_WIDTH = 0.12f;
    static constexpr float VERSUS_PATH_WIDTH = 0.08f;
    static constexpr engine::Color PATH_COLOR{1, 1, 1, 0.45f};

    // Builds into the scene being built (or the active one). `parts.game` is configured before
    // it wakes: its bottom bun (made when it has none), bun marker and kill line, and its links to
    // the spawner. Fills in the camera, the bottom bun, the spawner and the drawn path's parent.
    static SpawnManager* Build(const audio::SoundLibrary& sounds, SceneParts& parts);
};
