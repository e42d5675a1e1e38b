// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/services/HouseVideoOverlay.h"
#include "platform/services/RewardedVideo.h"

namespace services {

// Our own rewarded-video network: a short house video played in the game itself, on a
// full-screen overlay with a countdown. Like a real network it takes a moment to load a video
// after it starts and after every show, offers nothing while the device is offline or while the
// settings store holds 0 under SETTING_KEY, pays only for a video watched to its end, and
// reports a show it cannot make as a failure. Time is real time, handed in through Poll.
class HouseVideoProvider : public RewardedVideo {
public:
    static constexpr const char* SETTING_KEY = "RewardedVideo";

    struct Options {
        float loadSeconds = 1.0f;
        float videoSeconds = 6.0f;
        int sortingOrder = HouseVideoOverlay::SORTING_ORDER;
    };

    HouseVideoProvider() : HouseVideoProvider(Options{}) {}
    explicit HouseVideoProvider(Options options);
    ~HouseVideoProvider() override;

    // The key must be 8 lowercase hexadecimal characters; with any other the network stays off
    // (one error line) and every show fails as not initialised.
    void Init(const std::string& appKey) override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(const std::string& placement = {}) override;
    void OnApplicationPause(bool paused) override;
    bool IsShowing() const override { return phase_ == Phase::Showing; }

    // The video on screen, or null.
    HouseVideoOverlay* overlay() const { return overlay_.get(); }
    // Real seconds the current video has played.
    float elapsed() const { return elapsed_; }

    static bool IsValidAppKey(std::string_view key);

protected:
    void Advance(float unscaledSeconds) override;

private:
    enum class Phase { Off, Loading, Ready, Showing };
    static bool Online();
    static bool Enabled();
    void EndShow(bool rewarded);

    Options options_;
    Phase phase_ = Phase::Off;
    bool paused_ = false;
    float loadLeft_ = 0;
    float elapsed_ = 0;
    std::string placement_;
    std::unique_ptr<HouseVideoOverlay> overlay_;
};

}  // namespace services
