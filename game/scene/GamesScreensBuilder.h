// SPDX-License-Identifier: MIT
#pragma once

#include "game/scene/InterfaceBuilder.h"

struct SceneParts;
class SocialManager;

// The games service's part of the main scene: the sign-in bridge (unless an earlier scene made
// it), SocialManager with its login menu, and our achievements and leaderboards screens, opened
// by the main menu's AWARDS and RANKS buttons. Identifiers, names and descriptions come from
// content/games_service.json.
class GamesScreensBuilder {
public:
    static constexpr const char* LOGIN_MENU = "LoginMenu";
    static constexpr const char* LOGIN_BUTTON = "LoginButton";
    static constexpr const char* LOGIN_BACK_BUTTON = "LoginBackButton";
    static constexpr const char* LOGIN_FAILED = "LoginFailed";
    static constexpr const char* ACHIEVEMENTS_SCREEN = "AchievementsScreen";
    static constexpr const char* LEADERBOARDS_SCREEN = "LeaderboardsScreen";
    static constexpr const char* LEADERBOARDS_BUTTON = "LeaderboardsButton";
    static constexpr const char* ACHIEVEMENTS_BUTTON = "AchievementsButton";
    static constexpr const char* CLOSE_BUTTON = "CloseButton";

    // Its screens go on `parts.ui.canvas`; the main menu's RANKS and AWARDS open them.
    static SocialManager* Build(SceneParts& parts);
};
