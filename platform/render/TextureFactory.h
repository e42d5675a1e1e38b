// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace engine {

// Our own art, drawn by code: simple shapes with anti-aliased edges (coverage from the exact
// distance to the edge, one pixel wide). Shapes are white by default so renderers can tint
// them; colour and alpha are straight. Sizes are pixels, clamped to 1..Texture::MAX_SIZE.
class TextureFactory {
public:
    // A filled disc touching the square's edges.
    static std::shared_ptr<Texture> Circle(int diameter, Color color = {});
    // A ring of `thickness` pixels.
    static std::shared_ptr<Texture> Ring(int diameter, float thickness, Color color = {});
    static std::shared_ptr<Texture> RoundedRect(int width, int height, float radius, Color color = {});
    // A disc whose alpha falls off smoothly over the outer `softness` (0..1) of its radius.
    static std::shared_ptr<Texture> SoftBlob(int diameter, float softness, Color color = {});
    // From `from` to `to`: top to bottom when vertical, else left to right.
    static std::shared_ptr<Texture> Gradient(int width, int height, Color from, Color to,
                                             bool vertical = true);
    // Any shape: `shade(x, y)` is called at every pixel centre (pixel units, y down).
    static std::shared_ptr<Texture> Generate(int width, int height,
                                             const std::function<Color(float x, float y)>& shade,
                                             std::string name = {});

    // Coverage of a pixel whose centre lies `signedDistance` pixels inside (>0) or outside (<0)
    // an edge.
    static float Coverage(float signedDistance) { return math::Clamp01(signedDistance + 0.5f); }
};

}  // namespace engine
