// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/tween/Ease.h"

namespace engine {

// A custom curve: linear progress 0..1 in, eased progress out.
using EaseFunction = std::function<float(float)>;

// Evaluates the easing curves (tweeny's Penner functions underneath).
class Easing {
public:
    // Eased progress for linear progress `t`. t is clamped to 0..1, and the ends are exact
    // (0 gives 0, 1 gives 1), so a finished tween lands on its end value.
    static float Evaluate(Ease ease, float t);
    static std::string_view Name(Ease ease);
};

}  // namespace engine
