// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace services {

// Where the games service keeps accounts, achievements, best scores and analytics events: a
// SQLite file of its own (GamesStore), or a Redis that several servers share (RedisGamesStore).
// Safe to call from several threads.
class GamesStorage {
public:
    virtual ~GamesStorage() = default;

    enum class SignIn { Created, Matched, WrongSecret, Failed };
    // Creates the account on first sight of `publicId`, else checks the secret's hash. On
    // success `row` is the player's key and the nickname is updated.
    virtual SignIn SignInPlayer(const std::string& publicId, const std::string& secretHash,
                                const std::string& name, std::int64_t now, std::int64_t* row) = 0;

    struct Unlocked {
        std::string achievement;
        std::int64_t at = 0;  // seconds since 1970 (UTC)
    };
    // Unlocks once; `isNew` says whether this call did it. Nothing on a storage failure.
    virtual std::optional<Unlocked> UnlockAchievement(std::int64_t player, const std::string& achievement,
                                                      std::int64_t now, bool* isNew) = 0;
    virtual std::optional<std::vector<Unlocked>> Achievements(std::int64_t player) = 0;

    struct Best {
        std::int64_t score = 0;
        bool improved = false;
    };
    // Keeps the better of the stored and the reported score.
    virtual std::optional<Best> ReportScore(std::int64_t player, const std::string& board, std::int64_t score,
                                            std::int64_t now) = 0;

    // The replay that proved a player's best on a board, kept beside it (replaced with the best).
    virtual bool KeepReplay(std::int64_t player, const std::string& board, const std::string& replay) = 0;
    // The replay of the entry at `position` (1 = first) of the board's top, in the order
    // Leaderboard lists it; nothing when there is no such entry or it has no replay.
    virtual std::optional<std::string> EntryReplay(const std::string& board, int position) = 0;

    struct Row {
        std::int64_t rank = 0;
        std::string name;
        std::int64_t score = 0;
        bool you = false;
    };
    struct Page {
        std::vector<Row> top;
        std::optional<Row> you;  // nothing when the player has no score on this board
    };
    // Ranks are shared by equal scores (1, 2, 2, 4).
    virtual std::optional<Page> Leaderboard(const std::string& board, std::int64_t player,
                                            int limit = 10) = 0;

    struct Event {
        std::string name;
        std::string json;  // the event as sent, re-serialised
    };
    enum class Stored { New, Again, Failed };
    // Stores the events, unless this player's batch of that id was stored before (`Again`:
    // nothing is stored). An empty `batch` (a client that names none) is always new.
    virtual Stored StoreEvents(std::int64_t player, const std::string& batch, const std::vector<Event>& events,
                               std::int64_t now) = 0;
    virtual std::int64_t CountEvents(const std::string& name = {}) = 0;
};

}  // namespace services
