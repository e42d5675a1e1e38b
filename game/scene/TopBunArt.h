// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/Math.h"

namespace engine {
struct Sprite;
}

// The top bun and its toothpick, drawn by code: a golden dome with a pale cut edge and sesame
// seeds, and a wooden pick with a little red flag.
class TopBunArt {
public:
    static constexpr float PIXELS_PER_UNIT = 100;

    // A dome `width` x `height` world units, pivot at its centre.
    static std::shared_ptr<engine::Sprite> Bun(float width, float height, engine::Color crust,
                                               engine::Color crumb);
    // A pick `length` world units long; its pivot lies `pivotFromTip` units above the tip, on
    // the stick, so the part below it can hide behind the bun.
    static std::shared_ptr<engine::Sprite> Toothpick(float length, float pivotFromTip);
};
