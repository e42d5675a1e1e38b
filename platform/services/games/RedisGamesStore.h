// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/redis/RedisConnection.h"
#include "platform/services/games/GamesStorage.h"

namespace services {

// The games service's store in a Redis that every server of the service shares, so each answers
// the same boards. Leaderboards are sorted sets of each player's best score (a report only ever
// raises it, atomically, in a script); accounts and achievements are hashes. Redis should run
// with persistence on (append-only file): an accepted report then survives a restart of Redis.
// One connection, one lock.
//
//   player:<public id>  row, secret hash, name      names        row -> name
//   next-player         the last row given out      ach:<row>    achievement -> unlock time
//   board:<board>       row -> best score           events       the analytics events, newest last
//   event-counts        event name -> count
class RedisGamesStore : public GamesStorage {
public:
    // Nothing (with `error`) when Redis does not answer.
    static std::unique_ptr<RedisGamesStore> Open(const std::string& host, std::uint16_t port,
                                                 std::string* error = nullptr);

    SignIn SignInPlayer(const std::string& publicId, const std::string& secretHash, const std::string& name,
                        std::int64_t now, std::int64_t* row) override;
    std::optional<Unlocked> UnlockAchievement(std::int64_t player, const std::string& achievement,
                                              std::int64_t now, bool* isNew) override;
    std::optional<std::vector<Unlocked>> Achievements(std::int64_t player) override;
    std::optional<Best> ReportScore(std::int64_t player, const std::string& board, std::int64_t score,
                                    std::int64_t now) override;
    bool KeepReplay(std::int64_t player, const std::string& board, const std::string& replay) override;
    std::optional<std::string> EntryReplay(const std::string& board, int position) override;
    std::optional<Page> Leaderboard(const std::string& board, std::int64_t player, int limit = 10) override;
    Stored StoreEvents(std::int64_t player, const std::string& batch, const std::vector<Event>& events,
                       std::int64_t now) override;
    std::int64_t CountEvents(const std::string& name = {}) override;

    // Analytics events kept at most; the oldest go first.
    static constexpr std::int64_t MAX_EVENTS = 1'000'000;
    // How long a stored batch's id is remembered: far longer than any client keeps retrying it.
    static constexpr std::int64_t BATCH_MARK_SECONDS = 30 * 24 * 3600;

private:
    RedisGamesStore(const std::string& host, std::uint16_t port);

    std::mutex lock_;
    redis::RedisConnection redis_;
    redis::RedisScript signIn_;
    redis::RedisScript report_;
};

}  // namespace services
