// SPDX-License-Identifier: MIT
#include "platform/engine/tween/TweenManager.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/TweenCore.h"

namespace engine {

// Keeps tweens in one vector and, from a hook in the engine's tween phase, advances them by scaled
// or unscaled time. The updating and killing loops can run callbacks that add or kill tweens, so
// they hold updating_ above zero and go by index up to a count taken beforehand. Dead or nested
// entries are passed over until Sweep removes them.
TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddHook(Engine::Phase::Tweens,
                            [this](float scaled) { Update(scaled, Time::unscaledDeltaTime); });
}

TweenManager::~TweenManager() {
    engine_.RemoveHook(hook_);
}

Tween TweenManager::Add(std::shared_ptr<TweenCore> tween, bool applyAtOnce) {
    if (!tween) return {};
    // Update holds back a tween stamped with the current frame; 0 lets one made outside a tick
    // move at the first update.
    tween->bornFrame = engine_.inTick() ? Time::frameCount : 0;
    Tween handle(tween);
    tweens_.push_back(tween);
    if (applyAtOnce && tween->instant()) tween->ApplyAtOnce();
    return handle;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    ++updating_;
    // By index, over the tweens there were when the frame's update began: those made by
    // callbacks wait for the next frame, and the vector may grow under us.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // Its own reference, since a callback may make the vector reallocate during Advance.
        std::shared_ptr<TweenCore> t = tweens_[i];
        if (t->killed() || t->nested()) continue;
        // An instant tween has already shown its end, so it may finish in the frame it was made.
        if (t->bornFrame == Time::frameCount && !t->instant()) continue;
        t->Advance(t->unscaled ? unscaledDelta : scaledDelta);
    }
    --updating_;
    Sweep();
}

void TweenManager::Sweep() {
    // A Kill from inside a callback gets here during the outer loop, where erasing would shift the
    // indices; the outermost call sweeps instead.
    if (updating_ > 0) return;
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) {
        return t->killed() || t->nested() || !t->LifeOk();
    });
}

int TweenManager::Kill(const Object& target, bool complete) {
    int killed = 0;
    ++updating_;
    // A tween that a completion callback starts on the same target lands past this count and
    // survives.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenCore> t = tweens_[i];
        if (t->killed() || t->nested() || !t->IsTargetOf(target)) continue;
        t->Kill(complete);
        ++killed;
    }
    --updating_;
    Sweep();
    return killed;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    ++updating_;
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenCore> t = tweens_[i];
        if (t->killed() || t->nested()) continue;
        t->Kill(complete);
        ++killed;
    }
    --updating_;
    Sweep();
    return killed;
}

bool TweenManager::IsTweening(const Object& target) const {
    // Paused and waiting tweens count too.
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const std::shared_ptr<TweenCore>& t) {
        return !t->killed() && !t->nested() && t->IsTargetOf(target) && t->LifeOk();
    });
}

int TweenManager::activeCount() const {
    return static_cast<int>(std::count_if(
        tweens_.begin(), tweens_.end(),
        [](const std::shared_ptr<TweenCore>& t) { return !t->killed() && !t->nested() && t->LifeOk(); }));
}

}  // namespace engine
