// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/services/RewardedVideo.h"

namespace services {

// A rewarded-video network that does what a test tells it: whether a video is available, how
// the next shown video ends and after how long, and notifications pushed by hand (a network
// may grant a reward twice, or report a failure out of the blue). Records what the game asked.
// Like any network it delivers only from Poll.
class ScriptedVideoProvider : public RewardedVideo {
public:
    enum class Outcome { Reward, CloseEarly, Fail };
    struct Script {
        Outcome outcome = Outcome::Reward;
        // Real seconds the video runs before its outcome (0: at the next poll).
        float seconds = 0;
        Error error{ErrorCode::NoVideoLoaded, "no video to show"};
    };

    void Init(const std::string& appKey) override;
    bool IsRewardedVideoAvailable() const override { return available_ && initialised_ && !showing_; }
    // Unavailable: fails with NoVideoLoaded. Otherwise follows the next script (or the default
    // one: a reward at the next poll).
    void ShowRewardedVideo(const std::string& placement = {}) override;
    void OnApplicationPause(bool paused) override;
    bool IsShowing() const override { return showing_; }

    // Availability as the network would report it; the change is delivered at the next poll.
    void SetAvailable(bool available);
    // How the coming shows end, first in first used; later shows use the default script.
    void QueueShow(Script script) { scripts_.push_back(std::move(script)); }
    // Notifications pushed by hand, delivered at the next poll.
    void GrantReward(Placement placement);
    void FailShow(Error error);

    // What the game asked for.
    const std::vector<std::string>& initKeys() const { return initKeys_; }
    const std::vector<std::string>& shows() const { return shows_; }
    const std::vector<bool>& pauses() const { return pauses_; }

protected:
    void Advance(float unscaledSeconds) override;

private:
    void Finish();

    bool initialised_ = false;
    bool available_ = false;
    bool showing_ = false;
    bool paused_ = false;
    float remaining_ = 0;
    Script current_;
    std::string currentPlacement_;
    std::vector<Script> scripts_;
    std::vector<std::string> initKeys_;
    std::vector<std::string> shows_;
    std::vector<bool> pauses_;
};

}  // namespace services
