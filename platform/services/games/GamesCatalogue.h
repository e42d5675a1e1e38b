// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The achievements and leaderboards the games service knows, as configured in
// content/games_service.json. The server accepts reports only for these; the game shows their
// names and descriptions. `role` ties an entry to the name the game's code uses for it
// ("FirstBurger", "HighestBurger"); entries without one are reached by identifier alone
// (the score levels' achievements).
struct GamesCatalogue {
    struct Entry {
        std::string id;
        std::string name;
        std::string description;
        std::string role;
    };
    std::vector<Entry> achievements;
    std::vector<Entry> leaderboards;

    const Entry* FindAchievement(const std::string& id) const;
    const Entry* FindLeaderboard(const std::string& id) const;
    // The identifier configured for `role`, or empty.
    std::string IdForRole(const std::string& role) const;

    // Parses the catalogue; nothing (with `error`) when the text is not a usable catalogue.
    static std::optional<GamesCatalogue> Parse(const std::string& json, std::string* error = nullptr);
    static std::optional<GamesCatalogue> Load(const std::filesystem::path& file,
                                              std::string* error = nullptr);
    // content/games_service.json under $PLONKWICH_CONTENT_DIR, or the source tree's content/.
    static std::filesystem::path DefaultFile();

    static constexpr std::size_t MAX_ID_LENGTH = 64;
    // Identifiers are short ASCII names: letters, digits, '_', '-' and '.'.
    static bool ValidId(const std::string& id);
};

}  // namespace services
