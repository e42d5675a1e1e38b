// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/engine/Math.h"

enum class SwipeDirection : int32_t { None = 0, Down = -1, Up = 1 };

// One vertical swipe: where the pointer is now, the anchor it moved from, and which way.
struct SwipeData {
    engine::Vec2 StartPosition;
    engine::Vec2 EndPosition;
    SwipeDirection Direction = SwipeDirection::None;
};
