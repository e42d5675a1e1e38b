// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The round's random generator, seeded per game (and recorded in its replay) so that a game is a
// function of its seed and inputs. Looks and sounds draw from CosmeticRandom instead: how often a
// sound plays or a menu floats never shifts what the round draws next.
class Random {
public:
    static void InitState(uint32_t seed);
    // a..b-1 (the top is excluded); a when b <= a.
    static int Range(int a, int b);
    // a..b, both ends included.
    static float Range(float a, float b);
    // 0..1, both ends included.
    static float value();
    static std::mt19937& generator();

    // The same draws from any generator (CosmeticRandom shares them).
    static int RangeOf(std::mt19937& gen, int a, int b);
    static float ValueOf(std::mt19937& gen);
};

}  // namespace engine
