// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace engine {

class Collider2D;

// The first collider a ray met. Valid until the world next changes.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    // World units from the ray's origin, and the same as a fraction of the ray's length.
    float distance = 0;
    float fraction = 0;
};

}  // namespace engine
