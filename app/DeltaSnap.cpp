// SPDX-License-Identifier: MIT
#include "app/DeltaSnap.h"

#include <algorithm>
#include <cmath>

float DeltaSnap::Next(float measured, int rate) {
    period_ = rate > 0 ? 1.0 / rate : 0;
    owed_ += std::max(0.0f, measured);
    double dt = owed_;
    if (period_ > 0) {
        // A whole number of periods (one, or more after a missed frame), while that keeps the
        // game within half a period of the clock.
        double periods = std::max(1.0, std::round(owed_ / period_));
        double snapped = periods * period_;
        if (std::fabs(owed_ - snapped) <= 0.5 * period_) dt = snapped;
    }
    float out = std::clamp(static_cast<float>(dt), MIN_DELTA, MAX_DELTA);
    owed_ -= out;
    // A long stall is not made up afterwards: the game slowed for it.
    owed_ = std::clamp(owed_, -period_, period_ > 0 ? period_ : static_cast<double>(MAX_DELTA));
    return out;
}
