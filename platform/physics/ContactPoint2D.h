// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace engine {

// One point of a contact, in world units. The normal points from the other collider towards the
// one receiving the callback: the direction it is pushed.
struct ContactPoint2D {
    Vec2 point;
    Vec2 normal;
    // Negative while overlapping.
    float separation = 0;
};

}  // namespace engine
