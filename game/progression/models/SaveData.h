// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/progression/models/SelectedIngredient.h"

namespace Models {

// The player's whole progress. The fields are in file order: the save file lists its keys in
// this order. A default-constructed profile is empty (zeros, false, no name, no lists); a new
// player's profile is SaveFileCodec::NewProfile().
struct SaveData {
    std::string Name;  // UTF-8
    std::int32_t Keys = 0;
    std::int32_t KeysGained = 0;
    // Successful ingredients still to stack before one carrying a key appears; at 0 or below the
    // next one carries a key.
    std::int32_t IngredientsUntilNextKey = 0;
    std::int32_t WinStreak = 0;
    std::int32_t DailyDayUnlocked = 0;
    // Local date and time of the last daily prize claim, in 100 ns ticks since 0001-01-01 00:00
    // (see DateTicks).
    std::int64_t LastDailyPrize = 0;
    bool AutoLogin = false;
    bool IsFirstRun = false;
    // Exactly one entry per ingredient type: the skin it wears.
    std::vector<SelectedIngredient> SelectedIngredients;
    // Every pair the player owns, in unlock order; never shrinks.
    std::vector<SelectedIngredient> UnlockedIngredients;

    bool operator==(const SaveData&) const = default;
};

}  // namespace Models
