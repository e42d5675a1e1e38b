// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/Math.h"
#include "platform/render/RenderComponent.h"
#include "platform/render/Sprite.h"

namespace engine {

// Draws a sprite on the transform: the sprite's pivot sits on the position, scaled by the
// transform's scale and turned by its rotation. `color` tints it.
class SpriteRenderer : public Behaviour<SpriteRenderer, RenderComponent> {
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;

    void Draw(RenderDevice& device, const Camera& camera) override;
    // World-space corners (bottom-left, bottom-right, top-right, top-left); false without a sprite.
    bool WorldCorners(Vec3 out[4]) const;
};

}  // namespace engine
