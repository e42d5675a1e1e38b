// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace engine {

// Tints a control's graphic takes in each state.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    // Seconds (unscaled) to blend between tints; 0 switches at once.
    float fadeDuration = 0.1f;
};

}  // namespace engine
