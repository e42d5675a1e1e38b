// SPDX-License-Identifier: MIT
#pragma once

namespace engine {

// Buttons of a game controller by their place on a common pad (A the bottom face button), in
// the order of SDL's game controller API.
// clang-format off
enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};
// clang-format on

}  // namespace engine
