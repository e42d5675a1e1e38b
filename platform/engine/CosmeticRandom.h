// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Random numbers for what is only seen or heard (sound pitches and picks, menu motion, skin
// flicker, shakes): a generator apart from the round's, so none of it changes a game.
class CosmeticRandom {
public:
    static void InitState(uint32_t seed);
    // a..b-1 (the top is excluded); a when b <= a.
    static int Range(int a, int b);
    // a..b, both ends included.
    static float Range(float a, float b);
    // 0..1, both ends included.
    static float value();
};

}  // namespace engine
