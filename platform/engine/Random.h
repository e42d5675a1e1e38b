// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one shared random generator, seeded from the command line for reproducible runs.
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
};

}  // namespace engine
