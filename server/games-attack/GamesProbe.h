// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace attack {

// A legitimate player, timed: a new device signs in, reports a score and reads the board, over
// one kept-alive plain HTTP connection from `source`, as the game would.
class GamesProbe {
public:
    GamesProbe(std::string host, std::uint16_t port, std::string source = "127.0.0.1");

    // Seconds the whole round took, or nothing with `error` (a refusal, a time-out, a close).
    std::optional<double> Round(std::string* error = nullptr, double limitSeconds = 10);

private:
    std::string host_;
    std::uint16_t port_;
    std::string source_;
    std::uint64_t rounds_ = 0;
};

}  // namespace attack
