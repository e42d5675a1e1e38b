// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

namespace services {
class AnalyticsClient;
class Desktop;
class HttpClient;
class NotificationScheduler;
}  // namespace services

// The outside world the main scene talks to: the desktop's links and clipboard, the version
// check's HTTP client, the analytics queue and the reminders' scheduler. The program makes them
// (app/, where the SDL, curl and libnotify backends live) and hands them in.
struct SceneBackends {
    std::shared_ptr<services::Desktop> desktop;
    std::shared_ptr<services::HttpClient> http;
    std::shared_ptr<services::AnalyticsClient> analytics;
    std::shared_ptr<services::NotificationScheduler> reminders;
};

// Called once each time the main scene is built, at the point its services are: what they read
// (the data directory, a headless run) is what holds then.
using MakeSceneBackends = std::function<SceneBackends()>;
