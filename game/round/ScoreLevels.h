// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// One step of the score ladder: the burger a player has built by reaching `Score` ingredients.
struct ScoreLevels {
    int Score = 0;
    std::string BurgerName;
    std::string BurgerDesc;
    std::vector<std::string> Clips;  // sound names played when the level is reached
    std::string AchievementId;       // empty: no achievement for this level
};
