// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/Math.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace engine {

// A picture cut from a texture. `rect` is in texture pixels with (x, y) the top-left corner;
// `pivot` is normalised within the rect from its bottom-left corner (0.5, 0.5 = centre), the
// point that sits on the transform. `border` (left, bottom, right, top, pixels) is for 9-slice
// drawing by the interface. World size = rect size / pixelsPerUnit.
struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
    } border;
    std::string name;

    // The whole texture (an empty rect means the whole texture too).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect = {},
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

    // The rect actually used: the given one, or the whole texture when empty.
    Rect textureRect() const;
    // World units.
    Vec2 size() const;
};

}  // namespace engine
