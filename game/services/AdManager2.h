// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Subscriptions.h"
#include "platform/services/RewardedVideo.h"

namespace engine {
class Text;
}

// The game's link to the rewarded-video network and the owner of the continue screen. The only
// videos are rewarded ones the player asks for (an extra spin on the unlock screen); the
// continue after a first loss is free. It also starts the next game when the state machine
// enters Play, at once.
class AdManager2 : public engine::Behaviour<AdManager2> {
public:
    static inline AdManager2* Instance = nullptr;
    // The network's application key; a configuration value issued by the network.
    static constexpr const char* DEFAULT_APP_KEY = "5c0ffee1";
    // The round answers these (it sits above): the video before a game or a continue has ended,
    // and the round goes on; the player declined the continue, and the game is over.
    static inline engine::Event<> VideoEnded;
    static inline engine::Event<> ContinueDeclined;

    // Run when the current rewarded video pays out; kept after it ran.
    std::function<void()> _rewardedCallback;
    // Wait between the network's reward notification and the callback (game seconds).
    float _afterAdDelay = 0.1f;
    // Scene-configured.
    engine::Ref<engine::Text> ContinueAdText;
    engine::Ref<engine::SceneObject> ContinueScreen;
    std::vector<engine::Ref<engine::SceneObject>> _objectsToDisableForContinueScreen;
    engine::Ref<engine::SceneObject> _noInternetPanel;
    engine::Ref<engine::SceneObject> _watchAdPanel;
    engine::Ref<engine::SceneObject> _freePanel;
    // Availability as CheckNoInternet last read it.
    bool _hasAdReady = false;
    // The network, polled every frame; none means no video is ever available.
    std::shared_ptr<services::RewardedVideo> Network;
    std::string AppKey = DEFAULT_APP_KEY;

    bool RewardedAvailable() const;
    void ShowRewardedAd(std::function<void()> rewardedCallback);
    void StartContinueScreen();
    void ChangeToFree();
    void ToggleContinueObjects(bool on);
    // The decline control of the continue screen.
    void NoThanksClicked();
    // A control of the continue screen: re-reads connectivity and availability.
    void CheckNoInternet();
    void ShowVideoAd();
    // The application's paused flag, for the network; a payout due while paused waits for the
    // game to be seen again.
    void OnApplicationPause(bool paused) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void RewardedVideoOnAvailabilityChanged(bool available);
    void RewardedVideoOnRewardGranted(const services::RewardedVideo::Placement& placement);
    void RewardedVideoOnShowFailed(const services::RewardedVideo::Error& error);
    void CompleteReward();

    engine::Subscriptions _subscriptions;
    bool _payOnResume = false;
};
