// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/games/GamesStorage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace services {

// The games service's SQLite database: accounts, unlocked achievements, each player's best score
// per leaderboard, and analytics events. WAL with full syncs: a write has reached the disk when
// its call returns. Every statement is prepared once with bound parameters. Safe to call from
// several threads (one connection, one lock); several processes may share the file.
//
// Leaderboard ranks are shared by equal scores (1, 2, 2, 4). A player's rank is counted from a
// table of how many players hold each score, so it costs the number of distinct better scores,
// not the number of better players.
class GamesStore : public GamesStorage {
public:
    static std::unique_ptr<GamesStore> Open(const std::filesystem::path& file, std::string* error = nullptr);
    ~GamesStore() override;
    GamesStore(const GamesStore&) = delete;
    GamesStore& operator=(const GamesStore&) = delete;

    SignIn SignInPlayer(const std::string& publicId, const std::string& secretHash, const std::string& name,
                        std::int64_t now, std::int64_t* row) override;
    std::optional<Unlocked> UnlockAchievement(std::int64_t player, const std::string& achievement, std::int64_t now,
                                              bool* isNew) override;
    std::optional<std::vector<Unlocked>> Achievements(std::int64_t player) override;
    std::optional<Best> ReportScore(std::int64_t player, const std::string& board, std::int64_t score,
                                    std::int64_t now) override;
    bool KeepReplay(std::int64_t player, const std::string& board, const std::string& replay) override;
    std::optional<std::string> EntryReplay(const std::string& board, int position) override;
    std::optional<Page> Leaderboard(const std::string& board, std::int64_t player, int limit = 10) override;
    Stored StoreEvents(std::int64_t player, const std::string& batch, const std::vector<Event>& events,
                       std::int64_t now) override;
    std::int64_t CountEvents(const std::string& name = {}) override;

private:
    GamesStore() = default;
    // Creates `file` user-only if it is missing and takes away other users' access to it and to
    // its -wal, -shm and -journal files.
    static bool KeepPrivate(const std::filesystem::path& file, std::string* error = nullptr);
    bool Prepare(std::string* error);
    bool Exec(const char* sql);
    sqlite3_stmt* Statement(int which);
    // The player's kept score on `board` into `score` (empty when there is none); false when the
    // database failed. The caller holds the lock.
    bool FindScore(const std::string& board, std::int64_t player, std::optional<std::int64_t>& score);

    std::mutex lock_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

}  // namespace services
