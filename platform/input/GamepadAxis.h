// SPDX-License-Identifier: MIT
#pragma once

namespace engine {

// Axes of a game controller, in the order of SDL's game controller API. Sticks give -1..1 with
// y UP (pushing a stick away from the player is positive), triggers 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

}  // namespace engine
