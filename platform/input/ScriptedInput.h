// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/input/InputSource.h"

namespace engine {

// Input from a script, for tests and the bot. Events are planned for input frames counted by
// this source's own polls: frame 0 is the first frame after it was added to the InputSystem.
// `frame()` is the frame the next poll delivers, so "now" is frame(). Events planned for a frame
// already past are delivered at the next poll. Positions: pixels from the bottom-left, y up.
class ScriptedInput : public InputSource {
public:
    void Poll(std::vector<InputEvent>& out) override;

    int64_t frame() const { return frame_; }
    bool idle() const { return planned_.empty(); }
    void Clear() { planned_.clear(); }

    void At(int64_t frame, InputEvent event);

    // Mouse (button 0 unless given).
    void PointerDown(int64_t frame, Vec2 position, int button = 0);
    void PointerMove(int64_t frame, Vec2 position);
    void PointerUp(int64_t frame, Vec2 position, int button = 0);
    // Down at `frame`, up at the next frame, same place.
    void Click(int64_t frame, Vec2 position);
    // Down at `frame` on `from`, one even step a frame to `to` over `frames` frames, up on the
    // frame after the last step.
    void Drag(int64_t frame, Vec2 from, Vec2 to, int frames);

    // Fingers.
    void TouchDown(int64_t frame, int finger, Vec2 position);
    void TouchMove(int64_t frame, int finger, Vec2 position);
    void TouchUp(int64_t frame, int finger, Vec2 position);
    // Finger 0 down at `frame`, up at the next.
    void Tap(int64_t frame, Vec2 position);

    void KeyDown(int64_t frame, Key key);
    void KeyUp(int64_t frame, Key key);
    // Down at `frame`, up at the next.
    void KeyPress(int64_t frame, Key key);
    void Text(int64_t frame, std::string utf8);
    void Quit(int64_t frame);

    // Game controllers, by their id.
    void GamepadAdded(int64_t frame, int pad);
    void GamepadRemoved(int64_t frame, int pad);
    void GamepadButtonDown(int64_t frame, int pad, GamepadButton button);
    void GamepadButtonUp(int64_t frame, int pad, GamepadButton button);
    // Down at `frame`, up at the next.
    void GamepadPress(int64_t frame, int pad, GamepadButton button);
    void GamepadAxis(int64_t frame, int pad, engine::GamepadAxis axis, float value);
    // The application goes out of sight (true) or comes back (false).
    void ApplicationPause(int64_t frame, bool paused);

    // Shorthands for the next frame.
    void TapNow(Vec2 position) { Tap(frame_, position); }
    void ClickNow(Vec2 position) { Click(frame_, position); }
    void KeyPressNow(Key key) { KeyPress(frame_, key); }

private:
    int64_t frame_ = 0;
    // Equal frames keep the order they were planned in.
    std::multimap<int64_t, InputEvent> planned_;
};

}  // namespace engine
