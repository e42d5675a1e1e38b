// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

// Paces a window's frames. With --fps N it sleeps to N frames a second. Otherwise the display's
// refresh paces them (the present waits for it) and the game's own target rate caps them; should
// the present not wait after all (some drivers ignore vsync), that shows within a few frames and
// the pacer falls back to sleeping to the refresh rate, so a window never spins a core.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `requestedFps` > 0: --fps. `refreshRate` in Hz, 0 when unknown (60 is assumed).
    FramePacer(int requestedFps, bool vsync, int refreshRate);

    // Waits for the next frame's turn and returns the seconds since the last one. `targetFps`
    // is the game's own cap (0 for none).
    float NextFrame(int targetFps);

    // Frames a second the pacer sleeps to; 0 while the present paces.
    int sleepRate(int targetFps) const;
    bool vsyncPacing() const { return vsync_; }
    // Frames a second the frames come at: the sleep's rate, else the display's refresh.
    int paceRate(int targetFps) const {
        int r = sleepRate(targetFps);
        return r > 0 ? r : refresh_;
    }

    // Frames measured before deciding whether the present really waits.
    static constexpr int PROBE_FRAMES = 30;

private:
    int requested_;
    bool vsync_;
    int refresh_;
    Clock::time_point last_;
    Clock::time_point probeStart_;
    int probeFrames_ = 0;
};
