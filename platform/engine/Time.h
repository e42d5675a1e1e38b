// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace engine {

// Game time. `time` and `deltaTime` are scaled by `timeScale` (0 pauses the game); the unscaled
// values keep running. Inside FixedUpdate, deltaTime is the fixed step.
struct Time {
    static inline double time = 0;
    static inline double unscaledTime = 0;
    static inline float deltaTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 1.0f / 50.0f;
    static inline double fixedTime = 0;
    static inline uint64_t frameCount = 0;

    static void Reset() {
        time = unscaledTime = fixedTime = 0;
        deltaTime = unscaledDeltaTime = 0;
        timeScale = 1;
        fixedDeltaTime = 1.0f / 50.0f;
        frameCount = 0;
    }
};

}  // namespace engine
