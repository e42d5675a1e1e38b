// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/Tween.h"

namespace engine {

class Engine;
class TweenCore;

// Runs every tween of one engine, at the engine's tween phase of each frame (after Update and
// the delayed calls, before LateUpdate): scaled time, or unscaled time for tweens that asked.
// Reach it as Engine::Get().Service<TweenManager>(); game code uses the Tweens makers.
//
// Callbacks may make and kill tweens freely: a tween made during a frame starts moving on the
// next one (like a delayed call, it counts time from the frame it was made in), one killed
// stops at once. A zero-duration tween is the exception: it shows its end value the moment it
// is made and finishes (completion callback) at the first tween phase after that.
class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Takes a new tween; `applyAtOnce` shows a zero-duration one's end value right away.
    Tween Add(std::shared_ptr<TweenCore> tween, bool applyAtOnce);

    // One frame; the engine's hook calls it.
    void Update(float scaledDelta, float unscaledDelta);

    // Kills the tweens whose target is `target`; returns how many.
    int Kill(const Object& target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Object& target) const;
    // Tweens running on their own (not counting those inside sequences).
    int activeCount() const;

    // The ease new tweens get (OutQuad unless changed); sequences start Linear.
    Ease defaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

private:
    void Sweep();

    Engine& engine_;
    int hook_ = 0;
    std::vector<std::shared_ptr<TweenCore>> tweens_;
    int updating_ = 0;
    Ease defaultEase_ = Ease::OutQuad;
};

}  // namespace engine
