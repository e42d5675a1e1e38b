// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace services {

// A token bucket per client key (the remote address): `rate` requests a second sustained, up to
// `burst` at once. Idle buckets are forgotten, so the table stays bounded by active clients.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double rate, double burst, std::size_t maxClients = 100'000)
        : rate_(rate), burst_(burst), maxClients_(maxClients) {}

    // Takes one request's token; false when the client is over its limit.
    bool Allow(const std::string& client, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    void Sweep(Clock::time_point now);

    double rate_;
    double burst_;
    std::size_t maxClients_;
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace services
