// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

// The bottom bun: the base every burger stands on.
struct BunRecipe {
    float width = 4.6f;
    float height = 1.1f;
    engine::Color color{0.85f, 0.58f, 0.25f, 1};
    engine::Color crumbColor{0.96f, 0.86f, 0.62f, 1};  // the cut face on top
    float friction = 0.8f;
};
