// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class AdManager2;
struct SceneParts;
namespace services {
class RewardedVideo;
}

// Puts the continue screen and the rewarded-video link into the scene being built: AdManager2
// with its network, and the screen as a panel of the interface canvas (an overlay canvas of its
// own when the scene has none) holding the free, watch-a-video and offline
// panels over a shade that catches every tap, and the decline under them.
class ContinueSceneBuilder {
public:
    static constexpr const char* CONTINUE_SCREEN = "ContinueScreen";
    static constexpr const char* FREE_PANEL = "FreePanel";
    static constexpr const char* WATCH_AD_PANEL = "WatchAdPanel";
    static constexpr const char* NO_INTERNET_PANEL = "NoInternetPanel";
    static constexpr const char* CONTINUE_BUTTON = "ContinueButton";
    static constexpr const char* WATCH_VIDEO_BUTTON = "WatchVideoButton";
    static constexpr const char* RETRY_BUTTON = "RetryButton";
    static constexpr const char* NO_THANKS_BUTTON = "NoThanksButton";
    // The names of the in-game controls that step aside while the screen is up (the interface's
    // pause button), for the bot and tests.
    static constexpr const char* HIDDEN_WHILE_OPEN[] = {"PauseButton"};

    // `network` is the rewarded-video network; the house video when none is given. Goes on
    // `parts.ui.canvas` and hides `parts.ui.pauseButton` while it is up, where the scene has them.
    static AdManager2* Build(SceneParts& parts, std::shared_ptr<services::RewardedVideo> network = nullptr);
};
