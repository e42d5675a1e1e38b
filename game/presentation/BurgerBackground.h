// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class RawImage;
}

// Scrolls a tiling picture vertically by moving its texture window a little every frame. With a
// tile size, the window also follows the picture's shape, so a wider or taller window shows more
// tiles, not stretched ones, centred on the middle.
class BurgerBackground : public engine::Behaviour<BurgerBackground> {
public:
    // Scene-configured.
    engine::Ref<engine::RawImage> _img;
    float _speed = 0;  // texture heights a second
    float _tileSize = 0;  // interface units a tile covers; 0 leaves the window's size alone

    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;
};
