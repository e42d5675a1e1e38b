// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace engine {

// One corner of a drawn triangle: screen pixels (y down), colour, texture coordinates
// (0..1 across the texture, v down).
struct Vertex {
    Vec2 position;
    Color color{1, 1, 1, 1};
    Vec2 uv;
};

}  // namespace engine
