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

private:
    std::shared_ptr<SequenceCore> Timeline() const;
};

}  // namespace engine
