// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/input/GamepadAxis.h"
#include "platform/input/GamepadButton.h"
#include "platform/input/Key.h"

namespace engine {

// One raw happening reported by an input source. Positions are pixels from the bottom-left of
// the screen, y up. `id` is the mouse button (0 primary, 1 right, 2 middle), the finger, or the
// game controller (its instance id, stable while it stays plugged in).
struct InputEvent {
    enum class Type {
        PointerDown,
        PointerUp,
        PointerMove,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        Text,
        Scroll,
        // Everything held is let go (the window lost focus).
        ReleaseAll,
        Quit,
        // The application went out of the player's sight (minimised, hidden, its window lost
        // focus, sent to the background) or came back. Delivered to components as
        // OnApplicationPause(true / false).
        ApplicationPause,
        ApplicationResume,
        // A game controller was plugged in or taken away (its buttons are let go).
        GamepadAdded,
        GamepadRemoved,
        GamepadButtonDown,
        GamepadButtonUp,
        // An axis moved to `value` (sticks -1..1 with y up, triggers 0..1).
        GamepadAxisMotion,
    };
    Type type = Type::PointerMove;
    int id = 0;
    Vec2 position;
    Key key = Key::Unknown;
    std::string text;  // Text: UTF-8
    Vec2 scroll;       // Scroll: wheel steps, y up
    GamepadButton button = GamepadButton::A;
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0;

    static InputEvent At(Type type, int id = 0, Vec2 position = {}) {
        InputEvent e;
        e.type = type;
        e.id = id;
        e.position = position;
        return e;
    }
    static InputEvent OfKey(Type type, Key key) {
        InputEvent e;
        e.type = type;
        e.key = key;
        return e;
    }
    static InputEvent OfText(std::string utf8) {
        InputEvent e;
        e.type = Type::Text;
        e.text = std::move(utf8);
        return e;
    }
    static InputEvent OfGamepadButton(Type type, int pad, GamepadButton button) {
        InputEvent e;
        e.type = type;
        e.id = pad;
        e.button = button;
        return e;
    }
    static InputEvent OfGamepadAxis(int pad, GamepadAxis axis, float value) {
        InputEvent e;
        e.type = Type::GamepadAxisMotion;
        e.id = pad;
        e.axis = axis;
        e.value = value;
        return e;
    }
    static InputEvent OfScroll(Vec2 steps) {
        InputEvent e;
        e.type = Type::Scroll;
        e.scroll = steps;
        return e;
    }
};

}  // namespace engine
