// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen this frame. Positions are pixels from the bottom-left, y up.
struct Touch {
    int fingerId = -1;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Canceled;
};

}  // namespace engine
