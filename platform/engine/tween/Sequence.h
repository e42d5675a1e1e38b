// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "platform/engine/tween/Tween.h"

namespace engine {

class SequenceCore;

// A handle to a timeline of tweens and callbacks that plays as one tween (Tweens::NewSequence).
// Build it in the frame it is made; a tween added to it is played by it from then on. Each
// added tween reads its start values when the play head reaches it. The timeline's own ease is
// Linear unless set; its options (loops, delay, OnComplete, ...) are the Tween ones.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<TweenCore> core) : Tween(std::move(core)) {}

    // After everything added so far.
    Sequence Append(const Tween& tween) const;
    // At the same time as the tween or callback added last.
    Sequence Join(const Tween& tween) const;
    // At `seconds` from the start of the timeline.
    Sequence Insert(float seconds, const Tween& tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(std::function<void()> callback) const;
    Sequence InsertCallback(float seconds, std::function<void()> callback) const;

    // The Tween options, keeping the Sequence type for chaining.
    Sequence SetEase(Ease ease) const { return Same(Tween::SetEase(ease)); }
    Sequence SetEase(EaseFunction ease) const { return Same(Tween::SetEase(std::move(ease))); }
    Sequence SetDelay(float seconds) const { return Same(Tween::SetDelay(seconds)); }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
        return Same(Tween::SetLoops(loops, type));
    }
    Sequence SetUpdate(bool unscaled) const { return Same(Tween::SetUpdate(unscaled)); }
    Sequence SetTarget(const Object& target) const { return Same(Tween::SetTarget(target)); }
    Sequence SetLink(const Object& link) const { return Same(Tween::SetLink(link)); }
    Sequence OnComplete(std::function<void()> callback) const {
        return Same(Tween::OnComplete(std::move(callback)));
    }
    Sequence OnUpdate(std::function<void()> callback) const {
        return Same(Tween::OnUpdate(std::move(callback)));
    }
    Sequence OnStepComplete(std::function<void()> callback) const {
        return Same(Tween::OnStepComplete(std::move(callback)));
    }

private:
    Sequence Same(const Tween&) const { return *this; }
    std::shared_ptr<SequenceCore> Timeline() const;
};

}  // namespace engine
