// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace engine {
struct Sprite;
}

// The key pickup and its sparkle, drawn by code.
class KeyArt {
public:
    static constexpr float PIXELS_PER_UNIT = 120;

    // A golden key lying on its side, bow on the left, pivot at its centre.
    static std::shared_ptr<engine::Sprite> Key();
    // A white five-pointed star (tinted by whoever draws it), for bursts.
    static std::shared_ptr<engine::Sprite> Star();
};
