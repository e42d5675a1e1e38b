// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/Replay.h"

// The finished games' replays, in `replays/` of the data directory: the last KEEP_RECENT games and
// every game that beat the best score kept before it. Each file is written atomically, like the
// profile; its name tells its order, score and whether it was a best, so nothing else is kept.
class ReplayShelf {
public:
    static constexpr const char* FOLDER = "replays";
    static constexpr const char* EXTENSION = ".plonkreplay";
    static constexpr int KEEP_RECENT = 50;

    explicit ReplayShelf(std::filesystem::path dataDir);

    // Writes the replay and prunes the folder; the new file's path, or empty (logged) on failure.
    std::filesystem::path Keep(const engine::Replay& replay);
    const std::filesystem::path& lastPath() const { return last_; }
    std::filesystem::path folder() const { return folder_; }

    // Reads a replay file (bounded) and decodes it; nothing, with the reason, otherwise.
    static std::optional<engine::Replay> Load(const std::filesystem::path& path, std::string* error = nullptr);
    // Whether this build can play it: the same simulation. Otherwise the reason, for the player.
    static bool Playable(const engine::Replay& replay, std::string* error = nullptr);

private:
    struct Entry {
        std::filesystem::path path;
        long long number = 0;
        long long score = 0;
        bool best = false;
    };
    std::vector<Entry> List() const;

    std::filesystem::path folder_;
    std::filesystem::path last_;
};
