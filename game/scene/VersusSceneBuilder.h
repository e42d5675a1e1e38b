// SPDX-License-Identifier: MIT
#pragma once

namespace audio {
class SoundLibrary;
}
class MultiplayerManager;
struct SceneParts;

// Puts the versus mode in the main scene: its menu (five panels, the nickname editor, the
// statistics board), the overlay of a running match, the template of one half of the split
// screen, the networked templates ("Bottom Bun - Multi", the six ingredients, "Top Bun - Multi")
// and the manager, and makes the main menu's VERSUS button live. Runs after the round, the
// interface and the score are built, as it reuses their parts.
class VersusSceneBuilder {
public:
    // Names the bot and tests look for.
    static constexpr const char* MENU_CANVAS = "Versus Canvas";
    static constexpr const char* RANDOM_BUTTON = "VsRandomButton";
    static constexpr const char* FRIEND_BUTTON = "VsFriendButton";
    static constexpr const char* CREATE_CODE_BUTTON = "CreateCodeButton";
    static constexpr const char* ENTER_CODE_BUTTON = "EnterCodeButton";
    static constexpr const char* CODE_INPUT = "CodeInput";
    static constexpr const char* JOIN_CODE_BUTTON = "JoinCodeButton";
    static constexpr const char* PLAY_AGAIN_BUTTON = "VersusPlayAgainButton";
    static constexpr const char* MENU_BUTTON = "VersusMenuButton";
    static constexpr const char* INTERFACE_TEMPLATE = "Versus Half";
    // World size of a half's view: half the single-player height, as each half is half a screen.
    static constexpr float HALF_CAMERA_SIZE = 7.0f;

    // Uses the spawner's path look, and steps the single-player parts of `parts` aside while a
    // match runs: the interface canvas, the camera, the bottom bun, the drawn path and the
    // score's own canvas, where the scene has them.
    static MultiplayerManager* Build(const audio::SoundLibrary& sounds, SceneParts& parts);
};
