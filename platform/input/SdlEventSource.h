// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"
#include "platform/input/InputSource.h"

namespace engine {

// The window's input: pumps SDL's event queue each frame. Mouse, fingers, keys, typed text and
// the wheel become InputEvents (y flipped to count from the bottom); closing the window asks
// to quit (Input::quitRequested); losing focus lets go of everything held; F11 toggles full
// screen on the window it was pressed in. SDL's mouse events made up from touches are dropped,
// since Input derives the pointer from the primary finger itself.
class SdlEventSource : public InputSource {
public:
    SdlEventSource();
    ~SdlEventSource() override;
    SdlEventSource(const SdlEventSource&) = delete;
    SdlEventSource& operator=(const SdlEventSource&) = delete;

    void Poll(std::vector<InputEvent>& out) override;

    bool fullScreenKey = true;

private:
    bool ok_ = false;
    Vec2 lastSize_{540, 960};
};

}  // namespace engine
