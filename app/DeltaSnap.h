// SPDX-License-Identifier: MIT
#pragma once

// Turns a window's measured frame times into the deltas the game steps by. A paced window's
// frames jitter by a fraction of a millisecond around the display's period; the game steps by
// the period itself while the real time it has been given stays within half a period of the
// clock, so game time follows real time and a replay stores one value for thousands of frames.
// Every delta is bounded to what a replay keeps (MIN_DELTA..MAX_DELTA); a longer stall slows the
// game instead.
class DeltaSnap {
public:
    static constexpr float MIN_DELTA = 1.0f / 1000.0f;
    static constexpr float MAX_DELTA = 1.0f / 10.0f;

    // `rate`: frames a second the window is paced to now (0 or less: no snapping).
    float Next(float measured, int rate);

private:
    double period_ = 0;
    double owed_ = 0;  // real seconds measured but not yet given to the game (may be negative)
};
