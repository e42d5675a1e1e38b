// SPDX-License-Identifier: MIT
#include "platform/services/games/RateLimiter.h"

#include <algorithm>

namespace services {

bool RateLimiter::Allow(const std::string& client, Clock::time_point now) {
    std::lock_guard guard(lock_);
    auto it = buckets_.find(client);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxClients_) Sweep(now);
        if (buckets_.size() >= maxClients_) return false;  // flooded by addresses: new ones wait
        it = buckets_.emplace(client, Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    double seconds = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, seconds) * rate_);
    b.last = now;
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

void RateLimiter::Sweep(Clock::time_point now) {
    // A bucket that would be full again carries no state worth keeping.
    const double refill = burst_ / rate_;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        if (std::chrono::duration<double>(now - it->second.last).count() >= refill)
            it = buckets_.erase(it);
        else
            ++it;
    }
}

}  // namespace services
