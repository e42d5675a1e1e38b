// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

// Points of a parent rectangle (0..1 each way) where the screens' builders put anchors and pivots.
namespace Anchors {
inline constexpr engine::Vec2 CENTER{0.5f, 0.5f};
inline constexpr engine::Vec2 TOP{0.5f, 1};
inline constexpr engine::Vec2 BOTTOM{0.5f, 0};
inline constexpr engine::Vec2 TOP_LEFT{0, 1};
inline constexpr engine::Vec2 TOP_RIGHT{1, 1};
inline constexpr engine::Vec2 BOTTOM_RIGHT{1, 0};
}  // namespace Anchors
