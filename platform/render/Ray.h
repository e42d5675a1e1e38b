// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace engine {

// A half-line from `origin` along `direction` (unit length).
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
