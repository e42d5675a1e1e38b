// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/Easing.h"
#include "platform/engine/tween/LoopType.h"

namespace engine {

// The shared state and clock of one tween; game code holds it through a Tween handle. Owned by
// the TweenManager while it runs on its own, or by the Sequence it was added to.
//
// Time runs in three parts: the delay (once, before the first pass), then `loops` passes of
// `duration` seconds each. Start values are read when the delay is over, so a tween that waits
// picks up where an earlier one left its target.
class TweenCore {
public:
    virtual ~TweenCore() = default;
    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Options, set through the handle.
    float duration = 0;
    float delay = 0;
    int loops = 1;  // passes; -1 runs forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    EaseFunction customEase;  // wins over `ease` when set
    bool unscaled = false;    // runs on unscaled time, so it moves while the game is paused
    bool paused = false;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;

    // The object the tween works on: the tween stops silently once it is destroyed, and
    // Kill(target) finds it. A link only adds another object the tween must not outlive.
    void SetTarget(const Object& target);
    void AddLink(const Object& link);
    const Object* target() const { return target_; }
    bool IsTargetOf(const Object& object) const;
    // Every bound object is still alive.
    bool LifeOk() const;

    bool killed() const { return killed_; }
    bool started() const { return started_; }
    bool nested() const { return parent_ != nullptr; }
    TweenCore* parent() const { return parent_; }
    // Running: not killed, its objects alive, and (when nested) its sequence running too.
    bool IsActive() const;
    // A zero-duration tween without delay; it finishes at the first update after it was made.
    bool instant() const { return duration <= 0 && delay <= 0; }
    // Seconds from the end of the delay (all passes); infinite for endless tweens.
    double PlayLength() const;
    // The room it takes inside a sequence: delay plus its passes (an endless one plays once).
    double NestedLength() const;
    float Eased(float t) const;

    // Frame bookkeeping for the manager: tweens made during a frame start on the next one.
    uint64_t bornFrame = 0;

    // One update of `dt` seconds; the manager calls it for tweens that run on their own.
    void Advance(float dt);
    // Stops the tween. With `complete`, a finite tween first jumps to its final value and
    // calls its completion; an endless one has no end and is only stopped.
    void Kill(bool complete);
    // Zero-duration tweens show their end value when they are made, not a frame later.
    void ApplyAtOnce();
    // Takes back ApplyAtOnce (the tween got a delay, or went into a sequence to play later).
    void UndoApplyAtOnce();
    // Inside a sequence: plays to `local` seconds after the tween's place on the timeline.
    // Returns false when a bound object is gone, which stops the whole sequence.
    bool GotoNested(double local);
    // Inside a sequence: back to the start values, as a restarting loop does.
    virtual void RewindNested();
    void AdoptAsNested(TweenCore* parent);

protected:
    // Reads start values; called once, when the delay is over (or when a sequence reaches it).
    virtual void Startup() {}
    // Shows the tween at linear progress t (0..1) of a pass; `loop` is the pass number. Yoyo
    // passes going back arrive here with t running from 1 to 0.
    virtual void Evaluate(float t, int loop) = 0;

    void Stop() { killed_ = true; }
    void ResetNestedClock() { nestedElapsed_ = -1; }

private:
    int Passes() const;
    int LoopAt(double elapsed) const;
    float PassT(int loop, double u) const;
    void Begin();
    void MoveTo(double elapsed);
    void Finish();
    static void Call(const std::function<void()>& callback);

    const Object* target_ = nullptr;
    std::weak_ptr<Object::LifeToken> targetLife_;
    std::vector<std::weak_ptr<Object::LifeToken>> links_;
    TweenCore* parent_ = nullptr;
    double elapsed_ = 0;
    float delayElapsed_ = 0;
    bool delayDone_ = false;
    bool started_ = false;
    bool killed_ = false;
    bool appliedAtOnce_ = false;
    // Where the last nested goto left this tween (-1: before it), to see its end being crossed.
    double nestedElapsed_ = -1;
};

}  // namespace engine
