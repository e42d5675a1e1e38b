// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// One vertex of an interface mesh. Positions are built in the element's local rectangle space
// and moved to screen pixels (y up) before drawing.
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
    // An axis-aligned quad with texture coordinates (u0, v0) at the lower-left.
    void AddRect(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color color) {
        AddQuad({{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}},
                {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}}, color);
    }
};

}  // namespace engine
