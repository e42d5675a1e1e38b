// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The states of one single-player game, in the order a game passes through them.
enum class GameState : int32_t {
    Nothing = 0,
    MainMenu = 1,
    Spawning = 2,
    PlayerTurn = 3,
    Falling = 4,
    Stabilizing = 5,  // kept for the numbering; nothing enters it
    Victory = 6,
    GameOver = 7,
    Continue = 8,
    Play = 9,
};

const char* ToString(GameState state);
