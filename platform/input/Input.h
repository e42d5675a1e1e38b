// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/input/GamepadAxis.h"
#include "platform/input/GamepadButton.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Key.h"
#include "platform/input/Touch.h"

namespace engine {

// The input of this frame, read by game code anywhere. Filled at the start of each frame by the
// InputSystem from its sources.
//
// Positions are screen pixels from the BOTTOM-left, y up (the camera's screen points use the
// same convention). The first finger to touch an empty screen is the primary pointer: it also
// drives button 0 and mousePosition, so code written for the mouse works with touch. After the
// last touch, mousePosition stays where that finger was.
//
// A press and release inside one frame are spread over two: down in this frame, up in the next,
// so a quick tap is seen as "went down" before it is seen as "went up".
class Input {
public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec3 mousePosition();
    static Vec2 mouseScrollDelta();

    static int touchCount();
    // Touches in the order they began; an index out of range gives a Canceled touch, id -1.
    static Touch GetTouch(int index);

    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();

    // Game controllers plugged in now. The button and axis reads take every controller at once:
    // a button is down when it went down on any of them, an axis is the one pushed furthest.
    static int gamepadCount();
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);
    static float GetGamepadAxis(GamepadAxis axis);
    // At most this many controllers are followed; more are ignored.
    static constexpr size_t MAX_GAMEPADS = 8;

    // The window was asked to close; stays set until cleared.
    static bool quitRequested();
    static void ClearQuitRequest();

    // Fed by the InputSystem; tests may drive them directly.
    static void BeginFrame();
    static void Apply(const InputEvent& event);
    static void Reset();
};

}  // namespace engine
