// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Vertex.h"

namespace engine {

// Builds the triangles of a thick polyline in screen pixels: one quad per segment, a round
// wedge filling the outer side of every join, a half disc at each end (the union is the
// round-joined, round-capped stroke), and a `feather`-pixel fringe fading to transparent along
// the outline for anti-aliasing. Pieces overlap on the inner side of bends, so a translucent
// line must be drawn as one shape (RenderDevice::DrawShape).
class LineMeshBuilder {
public:
    struct Point {
        Vec2 position;
        float halfWidth;
        Color color;
        float u;  // texture coordinate along the line
    };
    struct Options {
        bool roundCaps = true;
        bool roundJoins = true;
        bool loop = false;
        float feather = 1.0f;
    };

    void Build(std::span<const Point> points, const Options& options);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    void AddSegment(Point a, Point b, float feather, bool extendA, bool extendB);
    // A fan about p from direction `from` turning by `sweep` radians (counter-clockwise when
    // positive); `normal` is the line's normal there, for texture coordinates.
    void AddArc(const Point& p, Vec2 from, float sweep, Vec2 normal, float feather);
    int Add(Vec2 pos, Color c, Vec2 uv);

    std::vector<Point> clean_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
