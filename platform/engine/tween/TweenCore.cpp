// SPDX-License-Identifier: MIT
#include "platform/engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Frame times are float sums: fifty steps of 0.02 s fall just short of 1 s. Anything this close
// to a boundary counts as on it.
constexpr double EPS = 1e-5;
}  // namespace

void TweenCore::SetTarget(const Object& target) {
    target_ = &target;
    targetLife_ = target.lifeToken();
}

void TweenCore::AddLink(const Object& link) {
    links_.push_back(link.lifeToken());
}

bool TweenCore::IsTargetOf(const Object& object) const {
    return target_ == &object && !targetLife_.expired();
}

bool TweenCore::LifeOk() const {
    if (target_ && targetLife_.expired()) return false;
    for (auto& link : links_)
        if (link.expired()) return false;
    return true;
}

bool TweenCore::IsActive() const {
    if (killed_ || !LifeOk()) return false;
    return !parent_ || parent_->IsActive();
}

int TweenCore::Passes() const {
    return loops < 0 ? std::numeric_limits<int>::max() : std::max(1, loops);
}

double TweenCore::PlayLength() const {
    if (loops < 0 && duration > 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(std::max(0.0f, duration)) * std::max(1, loops);
}

double TweenCore::NestedLength() const {
    return std::max(0.0f, delay) + static_cast<double>(std::max(0.0f, duration)) * std::max(1, loops);
}

float TweenCore::Eased(float t) const {
    if (customEase) {
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return customEase(t);
    }
    return Easing::Evaluate(ease, t);
}

int TweenCore::LoopAt(double elapsed) const {
    double loop = std::floor((elapsed + EPS) / duration);
    return loop >= Passes() ? Passes() - 1 : static_cast<int>(loop);
}

float TweenCore::PassT(int loop, double u) const {
    float t = static_cast<float>(std::clamp(u, 0.0, 1.0));
    return (loopType == LoopType::Yoyo && loop % 2 == 1) ? 1 - t : t;
}

void TweenCore::Call(const std::function<void()>& callback) {
    // A copy: the callback may replace itself through the handle while it runs.
    if (!callback) return;
    std::function<void()> copy = callback;
    copy();
}

void TweenCore::Begin() {
    started_ = true;
    Startup();
}

void TweenCore::Advance(float dt) {
    if (killed_ || paused || parent_) return;
    if (!LifeOk()) {
        killed_ = true;
        return;
    }
    if (!delayDone_) {
        delayElapsed_ += dt;
        if (delayElapsed_ + EPS < delay) return;
        dt = std::max(0.0f, delayElapsed_ - delay);
        delayDone_ = true;
    }
    if (!started_) Begin();
    if (killed_) return;
    MoveTo(elapsed_ + dt);
}

void TweenCore::MoveTo(double elapsed) {
    if (duration <= 0) {
        Finish();
        return;
    }
    const bool endless = loops < 0;
    const int passes = Passes();
    const int previous = LoopAt(elapsed_);
    if (!endless && elapsed + EPS >= duration * static_cast<double>(passes)) {
        // Close the pass we were in before the last one finishes, so a sequence inside sees
        // every pass end.
        if (previous < passes - 1) {
            Evaluate(PassT(previous, 1), previous);
            if (killed_) return;
        }
        Finish();
        return;
    }
    const int loop = LoopAt(elapsed);
    if (loop > previous) {
        Evaluate(PassT(previous, 1), previous);
        if (killed_) return;
        Call(onStepComplete);
        if (killed_) return;
    }
    elapsed_ = elapsed;
    Evaluate(PassT(loop, (elapsed - loop * static_cast<double>(duration)) / duration), loop);
    if (killed_) return;
    Call(onUpdate);
}

void TweenCore::Finish() {
    const int last = loops < 0 ? 0 : Passes() - 1;
    elapsed_ = PlayLength();
    // A zero-duration tween already showed its end when it was made; showing it again now would
    // undo whatever moved the target since.
    if (!(appliedAtOnce_ && PassT(last, 1) == 1)) {
        Evaluate(PassT(last, 1), last);
        if (killed_) return;
    }
    Call(onUpdate);
    if (killed_) return;
    Call(onStepComplete);
    if (killed_) return;
    // Dead before its completion runs: the callback may start a new tween on the same target,
    // and asking this one whether it is active must already say no.
    killed_ = true;
    auto done = std::move(onComplete);
    onComplete = nullptr;
    if (done) done();
}

void TweenCore::Kill(bool complete) {
    if (killed_) return;
    if (complete && loops >= 0 && LifeOk()) {
        delayDone_ = true;
        if (!started_) Begin();
        if (killed_) return;
        Finish();
        return;
    }
    killed_ = true;
}

void TweenCore::ApplyAtOnce() {
    if (started_ || killed_) return;
    delayDone_ = true;
    Begin();
    Evaluate(1, 0);
    appliedAtOnce_ = true;
}

void TweenCore::UndoApplyAtOnce() {
    if (!appliedAtOnce_ || killed_) return;
    Evaluate(0, 0);
    appliedAtOnce_ = false;
    started_ = false;
    delayDone_ = false;
}

void TweenCore::AdoptAsNested(TweenCore* parent) {
    UndoApplyAtOnce();
    parent_ = parent;
    if (loops < 0) loops = 1;
}

bool TweenCore::GotoNested(double local) {
    if (!LifeOk()) return false;
    double e = local - std::max(0.0f, delay);
    if (e < 0) {
        if (!started_) return true;
        e = 0;
    }
    if (!started_) Begin();
    const int passes = Passes();
    const double total = PlayLength();
    e = std::min(e, total);
    const bool atEnd = e + EPS >= total;
    int loop = passes - 1;
    double u = 1;
    if (!atEnd) {
        loop = LoopAt(e);
        u = (e - loop * static_cast<double>(duration)) / duration;
    }
    Evaluate(PassT(loop, u), loop);
    Call(onUpdate);
    const bool crossedEnd = atEnd && nestedElapsed_ + EPS < total;
    nestedElapsed_ = e;
    // Each time the sequence plays through its end, as a restarting sequence does every pass.
    if (crossedEnd) Call(onComplete);
    return LifeOk();
}

void TweenCore::RewindNested() {
    if (started_) Evaluate(PassT(0, 0), 0);
    nestedElapsed_ = -1;
}

}  // namespace engine
