// SPDX-License-Identifier: MIT
#include "app/DesktopBackends.h"

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/services/CurlHttpClient.h"
#include "platform/services/DesktopNotifications.h"
#include "platform/services/QueuedAnalyticsClient.h"
#include "platform/services/SdlDesktop.h"
#include "platform/storage/DataDirectories.h"

SceneBackends DesktopBackends::Make() {
    SceneBackends made;
    made.desktop = std::make_shared<services::SdlDesktop>();
    std::filesystem::path dataDir = storage::DataDirectories::DataDir();

    // Analytics, queued in the data directory and sent to the games service.
    services::QueuedAnalyticsClient::Options analyticsOptions;
    analyticsOptions.queueFile = dataDir / services::QueuedAnalyticsClient::QUEUE_FILE;
    made.analytics = std::make_shared<services::QueuedAnalyticsClient>(analyticsOptions);

    // A headless run (tests, the bot, benchmarks) keeps its reminder in its own data directory and
    // never reaches the desktop's timers or notifications.
    services::DesktopNotifications::Options reminderOptions{.dataDir = dataDir};
    if (engine::Application::headless) {
        reminderOptions.systemdRun.clear();
        reminderOptions.systemctl.clear();
        reminderOptions.showInProcess = false;
    }
    made.reminders = std::make_shared<services::DesktopNotifications>(reminderOptions);

    made.http = std::make_shared<services::CurlHttpClient>();
    return made;
}
