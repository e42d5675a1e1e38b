// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace services {

// The games service's session tokens: random, expiring, kept only as their hash, so the table
// holds nothing a reader could sign in with. A new session of a player ends the older ones.
class SessionTable {
public:
    using Clock = std::chrono::steady_clock;

    SessionTable(std::chrono::seconds lifetime, std::size_t maxSessions)
        : lifetime_(lifetime), maxSessions_(maxSessions) {}

    struct Player {
        std::int64_t row = 0;   // the store's key
        std::string id;         // the public identifier the client names itself by
    };
    // A fresh token for `player`; nothing if the system's random source failed.
    std::optional<std::string> Open(const Player& player, Clock::time_point now = Clock::now());
    // The player a live token belongs to.
    std::optional<Player> Find(const std::string& token, Clock::time_point now = Clock::now());
    std::chrono::seconds lifetime() const { return lifetime_; }

private:
    struct Session {
        Player player;
        Clock::time_point expires;
    };
    void Sweep(Clock::time_point now);

    std::chrono::seconds lifetime_;
    std::size_t maxSessions_;
    std::mutex lock_;
    std::unordered_map<std::string, Session> byHash_;
    std::unordered_map<std::int64_t, std::string> hashByPlayer_;
};

}  // namespace services
