// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Object.h"
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/Easing.h"
#include "platform/engine/tween/LoopType.h"

namespace engine {

class TweenCore;

// A handle to a running tween, made by the Tweens makers. Handles are weak: copying one is cheap,
// and one whose tween has finished, was killed or lost its target is simply inactive; every
// call on it is then harmless. A default-constructed handle is "no tween".
//
// Options return the handle, to chain: Tweens::Fade(...).SetEase(Ease::InOutQuad).SetLoops(-1,
// LoopType::Yoyo). Set them in the frame the tween is made: it starts on the next one. A tween
// inside a sequence is played by the sequence; its own timing, Kill and Pause are then ignored.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<TweenCore> core) : core_(std::move(core)) {}

    Tween SetEase(Ease ease) const;
    Tween SetEase(EaseFunction ease) const;
    // Seconds to wait before starting (once, not before every pass).
    Tween SetDelay(float seconds) const;
    // Passes in all (1 plays once, -1 forever); Yoyo plays every other pass backwards.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // true: runs on unscaled time, so it keeps moving while the time scale is 0.
    Tween SetUpdate(bool unscaled) const;
    // The object the tween belongs to (makers on a transform set it already): the tween stops
    // silently when it is destroyed, and Tweens::Kill(object) finds it.
    Tween SetTarget(const Object& target) const;
    // Another object the tween must not outlive (the component whose callback it calls).
    Tween SetLink(const Object& link) const;
    // Once, after the final value was applied. Not called when the tween is killed without
    // completing or its target is destroyed.
    Tween OnComplete(std::function<void()> callback) const;
    // After every update that moved the tween.
    Tween OnUpdate(std::function<void()> callback) const;
    // At the end of every pass.
    Tween OnStepComplete(std::function<void()> callback) const;

    // Stops the tween. With `complete` a finite tween jumps to its final value and calls its
    // completion first; an endless one is only stopped.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    void Pause() const;
    void Play() const;

    // Not finished, not killed and its target still there.
    bool IsActive() const;
    // Active and not paused (waiting out its delay counts as playing).
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }

    // Seconds of one pass, and the loop count; 0 for no tween.
    float Duration() const;
    int Loops() const;

    std::shared_ptr<TweenCore> core() const { return core_.lock(); }

private:
    // The tween, when it may still be changed from outside (not nested in a sequence).
    std::shared_ptr<TweenCore> Own() const;
    std::weak_ptr<TweenCore> core_;
};

}  // namespace engine
