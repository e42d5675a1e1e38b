// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/RenderComponent.h"

namespace engine {

// A thick line through points, drawn as one soft body: round caps at the ends, round joins at
// every bend, anti-aliased edges, width and colour interpolated from start to end along the
// length. Points are world positions, or local to the transform when useWorldSpace is false.
// The material's main texture, if any, runs along the line (u) and across it (v).
// A translucent line is composited as one shape, so its overlapping joins do not darken.
class LineRenderer : public Behaviour<LineRenderer, RenderComponent> {
public:
    enum class TextureMode { Stretch, Tile };

    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    // Round caps and joins (false: butt ends and plain overlapping segments).
    bool roundCaps = true;
    bool roundJoins = true;
    TextureMode textureMode = TextureMode::Stretch;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count);
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::span<const Vec3> points);
    const std::vector<Vec3>& positions() const { return positions_; }

    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColor(Color c) { startColor = endColor = c; }

    void Draw(RenderDevice& device, const Camera& camera) override;

private:
    std::vector<Vec3> positions_;
};

}  // namespace engine
