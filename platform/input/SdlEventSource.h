// SPDX-License-Identifier: MIT
#pragma once

#include <map>

#include "platform/engine/Math.h"
#include "platform/input/InputSource.h"

namespace engine {

// The window's input: pumps SDL's event queue each frame. Mouse, fingers, keys, typed text and
// the wheel become InputEvents (y flipped to count from the bottom); closing the window asks
// to quit (Input::quitRequested); losing focus lets go of everything held; F11 toggles full
// screen on the window it was pressed in. The application is paused while its window is
// minimised, hidden or without focus, or the system has sent it to the background; each change
// is one ApplicationPause or ApplicationResume. SDL's mouse events made up from touches are dropped,
// since Input derives the pointer from the primary finger itself.
//
// Game controllers come through SDL's game controller API and are hot-plugged: each one SDL
// knows a mapping for is opened when it arrives (at start too) and closed when it goes; its
// buttons and axes become Gamepad events under its instance id, the sticks' y turned to point up.
class SdlEventSource : public InputSource {
public:
    SdlEventSource();
    ~SdlEventSource() override;
    SdlEventSource(const SdlEventSource&) = delete;
    SdlEventSource& operator=(const SdlEventSource&) = delete;

    void Poll(std::vector<InputEvent>& out) override;

    bool fullScreenKey = true;

    // Controllers open now.
    int openGamepads() const { return static_cast<int>(pads_.size()); }

private:
    void GamepadAdded(int deviceIndex, std::vector<InputEvent>& out);
    void GamepadRemoved(int instanceId, std::vector<InputEvent>& out);

    // Appends a pause or resume when the window's state changes whether the game is seen.
    void ReportPause(std::vector<InputEvent>& out);

    bool ok_ = false;
    bool gamepadsOk_ = false;
    // Instance id -> SDL_GameController*.
    std::map<int, void*> pads_;
    Vec2 lastSize_{540, 960};
    bool focused_ = true;
    bool minimised_ = false;
    bool background_ = false;
    bool paused_ = false;
};

}  // namespace engine
