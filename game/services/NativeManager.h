// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

// The sign-in bridge: one copy for the whole run, made in the first scene and kept across scene
// loads. It makes the launch's one sign-in attempt and tells whoever asked when that attempt is
// over, whatever its outcome, so the splash never waits on the games service for good.
//
//   NativeManager::Instance->CallLogin([] { /* answered: carry on */ });
//
// `callback` runs exactly once, from a later frame (never inside the call, unless the service is
// missing altogether). A service that has not answered after LOGIN_WAIT_LIMIT seconds of real
// time counts as failed.
class NativeManager : public engine::Behaviour<NativeManager> {
public:
    static inline NativeManager* Instance = nullptr;
    static constexpr float LOGIN_WAIT_LIMIT = 6.0f;

    void CallLogin(std::function<void()> callback);
    // Logs a sign-in that could not start, with its reason (shared with SocialManager).
    static void LoginError(const std::string& reason);
    // Whether an attempt was made in this run, and whether it has answered.
    bool LoginAttempted() const { return _attempted; }
    bool LoginAnswered() const { return _attempted && _waiting.empty(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Waiting {
        std::function<void()> callback;
        float waited = 0;
        int attempt = 0;
    };
    void Answer(int attempt);

    bool _attempted = false;
    int _attempts = 0;
    std::vector<Waiting> _waiting;
};
