// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// One vertex of an interface mesh. Positions are built in the element's local rectangle space
// and moved to screen pixels (y up) before drawing. Texture coordinates are the renderer's:
// 0..1 across the texture with v = 0 at the top row.
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

// Triangles of one graphic; every graphic draws with one texture (or none, a plain colour).
struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Adds a quad from its corners in the order bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color) {
        auto base = static_cast<uint32_t>(vertices.size());
        for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(base + i);
    }
    // An axis-aligned quad from its lower-left to its upper-right corner, with the texture
    // coordinates those two corners take.
    void AddRect(Vec2 min, Vec2 max, Vec2 uvAtMin, Vec2 uvAtMax, Color color) {
        AddQuad(
            {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}},
            {{uvAtMin.x, uvAtMin.y}, {uvAtMin.x, uvAtMax.y}, {uvAtMax.x, uvAtMax.y}, {uvAtMax.x, uvAtMin.y}},
            color);
    }
};

}  // namespace engine
