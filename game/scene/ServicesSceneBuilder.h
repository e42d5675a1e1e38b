// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scene/SceneBackends.h"
#include "game/services/NotificationPresets.h"

struct SceneParts;

// Puts the share, rate, analytics, reminder and version parts into the scene being built:
// SocialManager's share and rate half, with our share panel and the rate prompt on a canvas of
// their own (over the end menu, under the pause menu), the live SHARE button of the end menu,
// GameAnalyticsManager over the analytics client, NotificationManager over the reminders'
// scheduler, and VersionManager with its new-version button on the main menu.
class ServicesSceneBuilder {
public:
    static constexpr const char* CANVAS = "ServicesCanvas";
    static constexpr int SORTING_ORDER = 5;
    static constexpr const char* RATE_PANEL = "RatePanel";
    static constexpr const char* SHARE_PANEL = "SharePanel";
    static constexpr const char* NEW_VERSION_BUTTON = "NewVersionButton";
    // Names the end menu's controls have (hidden while the share picture is taken).
    static constexpr const char* SHARE_BUTTON = "ShareButton";
    // content/services.json and content/notifications.json are read up to this size.
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

    struct Settings {
        std::string versionEndpoint;  // "embedded": the games service this game runs
        std::string storeWebHost = "https://play.google.com";
        std::string applicationId = "games.plonkwich";
    };
    struct Reminders {
        std::vector<NotificationPresets> first9;
        std::vector<NotificationPresets> additional;
    };

    // Over `parts.ui` where the scene has it; SocialManager is `parts.social` when the games
    // screens made it. The desktop, HTTP, analytics and reminder backends are handed in.
    static void Build(SceneParts& parts, SceneBackends backends);

    // content/services.json; defaults for what is missing or malformed (each reported).
    static Settings LoadSettings(const std::filesystem::path& file, std::vector<std::string>* errors = nullptr);
    static Reminders LoadReminders(const std::filesystem::path& file, std::vector<std::string>* errors = nullptr);
    // The endpoint the check asks: PLONKWICH_VERSION_URL when set, else the setting, where
    // "embedded" means the running games service's own answer (none when there is no service).
    static std::string VersionEndpoint(const Settings& settings);
};
