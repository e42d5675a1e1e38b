// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"
#include "platform/render/Ray.h"

namespace engine {

// The points p with dot(normal, p) + distance == 0.
struct Plane {
    Vec3 normal{0, 0, -1};
    float distance = 0;

    Plane() = default;
    // The plane through `point` facing `normal` (normalised here; with a zero normal no ray
    // meets the plane).
    Plane(Vec3 normal, Vec3 point);

    float GetDistanceToPoint(Vec3 p) const;
    // The distance along the ray to the plane in `enter`. False when the ray is parallel to the
    // plane or the plane lies behind the ray's origin (then `enter` is 0 or the negative distance).
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
