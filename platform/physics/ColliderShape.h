// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "platform/engine/Math.h"

namespace engine {

// One convex piece of a collider, in the collider's local space (before the transform's scale):
// colliders describe themselves in these and the physics layer turns them into fixtures.
struct ColliderShape {
    enum class Kind { Circle, Polygon, Edge };
    static constexpr int MAX_POINTS = 8;

    Kind kind = Kind::Circle;
    // Circle: the centre. Polygon: a convex outline. Edge: its two ends.
    std::array<Vec2, MAX_POINTS> points{};
    int count = 0;
    // Circle radius, or the rounding of an edge; scaled by the larger axis of the lossy scale.
    float radius = 0;
};

}  // namespace engine
