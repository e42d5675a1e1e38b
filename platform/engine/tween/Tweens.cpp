// SPDX-License-Identifier: MIT
#include "platform/engine/tween/Tweens.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/SequenceCore.h"
#include "platform/engine/tween/ShakeTween.h"
#include "platform/engine/tween/TweenManager.h"

namespace engine {

namespace {

// Builds tweens from getter and setter lambdas and hands them to the engine's TweenManager. Except
// for sequences, new tweens pass through Add, which gives them the default ease and a usable
// duration before the manager takes them. The transform makers also bind the transform as target,
// so that killing by object finds the tween. A sequence goes to the manager directly and gets a
// linear ease.
TweenManager& Manager() {
    return Engine::Get().Service<TweenManager>();
}
TweenManager* TryManager() {
    Engine* engine = Engine::TryGet();
    return engine ? engine->TryService<TweenManager>() : nullptr;
}

// The short way round: at most half a turn from the start. The end angle asked for is kept
// exactly when it is already within reach, otherwise it is moved by whole turns.
float ShortestEnd(float start, float end) {
    const float delta = end - start;
    // Exactly half a turn is still within reach, so from 0 both 180 and -180 keep the direction
    // asked for. A delta that is not finite has no whole turns to take off.
    if (!std::isfinite(delta) || (delta >= -180 && delta <= 180)) return end;
    // From 350 to 10 the delta is -340, which rounds to -1 turn: the end becomes 370 and the tween
    // goes 20 degrees forward. From 0 to 725 it rounds to 2 turns and leaves 5.
    return end - 360.0f * std::round(delta / 360.0f);
}

ValueTween<float>::EndResolver RotationEnd(RotateMode mode) {
    // Passed on as a function, because the start angle is not known until the tween starts.
    if (mode == RotateMode::Fast) return ShortestEnd;
    return nullptr;
}

}  // namespace

Tween Tweens::Add(std::shared_ptr<TweenCore> tween, bool applyAtOnce) {
    TweenManager& manager = Manager();
    // Replaces whatever ease the tween came with; a SetEase chained on the returned handle comes
    // later and wins.
    tween->ease = manager.defaultEase();
    // A NaN would slip through the `duration <= 0` tests in TweenCore and an infinite pass would
    // never end, so both become an instant tween, as does a negative length.
    if (!std::isfinite(tween->duration) || tween->duration < 0) tween->duration = 0;
    // With applyAtOnce a zero-duration tween starts and shows its end inside this call, before any
    // option is chained on the handle.
    return manager.Add(std::move(tween), applyAtOnce);
}

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    // No target is bound, so Kill(target) cannot find this tween unless the caller sets one; the
    // handle and KillAll still can.
    return To<float>([from] { return from; }, std::move(onValue), to, duration);
}

Tween Tweens::ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                      float duration) {
    return To<Color>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha,
                   float duration) {
    // The lambdas below are never empty themselves, even around an empty function, and calling
    // that would throw. An empty pair is therefore passed on as empty.
    if (!getter || !setter) return To<float>(nullptr, nullptr, alpha, duration);
    // Shared by both lambdas, since the setter has to read the present colour as well.
    auto get = std::make_shared<std::function<Color()>>(std::move(getter));
    return To<float>([get] { return (*get)().a; },
                     [get, set = std::move(setter)](float a) {
                         // Read again at each step: a colour captured at the start would undo
                         // changes made to red, green or blue while the fade runs.
                         Color c = (*get)();
                         c.a = a;
                         set(c);
                     },
                     alpha, duration);
}

Tween Tweens::Move(Transform& transform, Vec3 end, float duration) {
    // The lambdas keep this raw pointer. That works because SetTarget ties the tween to the
    // transform's life, which Advance checks before it evaluates; without it they would be called
    // on a destroyed transform.
    Transform* t = &transform;
    return To<Vec3>([t] { return t->position(); }, [t](Vec3 p) { t->SetPosition(p); }, end, duration)
        .SetTarget(transform);
}

Tween Tweens::LocalMove(Transform& transform, Vec3 end, float duration) {
    Transform* t = &transform;
    return To<Vec3>([t] { return t->localPosition(); }, [t](Vec3 p) { t->SetLocalPosition(p); }, end,
                    duration)
        .SetTarget(transform);
}

Tween Tweens::MoveX(Transform& transform, float end, float duration) {
    Transform* t = &transform;
    return To<float>([t] { return t->position().x; },
                     [t](float x) {
                         // Only x is replaced in a freshly read position, so a MoveY can run on
                         // the same transform at the same time. A Move running beside it would
                         // write x too, and the later setter in the frame wins.
                         Vec3 p = t->position();
                         p.x = x;
                         t->SetPosition(p);
                     },
                     end, duration)
        .SetTarget(transform);
}

Tween Tweens::MoveY(Transform& transform, float end, float duration) {
    Transform* t = &transform;
    return To<float>([t] { return t->position().y; },
                     [t](float y) {
                         Vec3 p = t->position();
                         p.y = y;
                         t->SetPosition(p);
                     },
                     end, duration)
        .SetTarget(transform);
}

Tween Tweens::LocalMoveX(Transform& transform, float end, float duration) {
    Transform* t = &transform;
    return To<float>([t] { return t->localPosition().x; },
                     [t](float x) {
                         // Read and write must both be local; mixing in position() here would
                         // carry world coordinates into the local y and z.
                         Vec3 p = t->localPosition();
                         p.x = x;
                         t->SetLocalPosition(p);
                     },
                     end, duration)
        .SetTarget(transform);
}

Tween Tweens::LocalMoveY(Transform& transform, float end, float duration) {
    Transform* t = &transform;
    return To<float>([t] { return t->localPosition().y; },
                     [t](float y) {
                         Vec3 p = t->localPosition();
                         p.y = y;
                         t->SetLocalPosition(p);
                     },
                     end, duration)
        .SetTarget(transform);
}

Tween Tweens::Rotate(Transform& transform, float endDegrees, float duration, RotateMode mode) {
    Transform* t = &transform;
    // Built here and not through To, which has no parameter for the end resolver.
    auto tween = std::make_shared<ValueTween<float>>([t] { return t->rotation(); },
                                                     [t](float deg) { t->SetRotation(deg); }, endDegrees,
                                                     duration, RotationEnd(mode));
    // Bound before Add, because the next line moves the pointer away.
    tween->SetTarget(transform);
    return Add(std::move(tween), true);
}

Tween Tweens::LocalRotate(Transform& transform, float endDegrees, float duration, RotateMode mode) {
    Transform* t = &transform;
    // Getter, setter and end are all local angles, so ShortestEnd compares values of the same
    // space.
    auto tween = std::make_shared<ValueTween<float>>([t] { return t->localRotation(); },
                                                     [t](float deg) { t->SetLocalRotation(deg); }, endDegrees,
                                                     duration, RotationEnd(mode));
    tween->SetTarget(transform);
    return Add(std::move(tween), true);
}

Tween Tweens::Scale(Transform& transform, Vec3 end, float duration) {
    Transform* t = &transform;
    return To<Vec3>([t] { return t->localScale(); }, [t](Vec3 s) { t->SetLocalScale(s); }, end, duration)
        .SetTarget(transform);
}

Tween Tweens::Scale(Transform& transform, float end, float duration) {
    // The one value goes to z as well, so an uneven scale ends up even on all three axes.
    return Scale(transform, Vec3{end, end, end}, duration);
}

Tween Tweens::ShakePosition(Transform& transform, float duration, float strength, int vibrato,
                            float randomness, bool snapping, bool fadeOut) {
    Transform* t = &transform;
    auto tween = std::make_shared<ShakeTween>([t] { return t->localPosition(); },
                                              [t](Vec3 p) { t->SetLocalPosition(p); }, duration, strength,
                                              vibrato, randomness, snapping, fadeOut);
    tween->SetTarget(transform);
    // Nothing to show at once: a shake of no length leaves the position where it is.
    return Add(std::move(tween), false);
}

Sequence Tweens::NewSequence() {
    auto timeline = std::make_shared<SequenceCore>();
    // A new TweenCore has no duration or delay and may count as instant; false keeps the timeline
    // from being started before tweens are added to it.
    Manager().Add(timeline, false);
    // A timeline runs evenly; its tweens carry their own eases.
    timeline->ease = Ease::Linear;
    return Sequence(timeline);
}

int Tweens::Kill(const Object& target, bool complete) {
    TweenManager* manager = TryManager();
    // With no engine there is nothing to kill, so the call may come after shutdown and returns 0.
    return manager ? manager->Kill(target, complete) : 0;
}

int Tweens::KillAll(bool complete) {
    TweenManager* manager = TryManager();
    // Also reaches tweens without a target. With `complete`, endless ones are only stopped, but
    // they still count in the result.
    return manager ? manager->KillAll(complete) : 0;
}

bool Tweens::IsTweening(const Object& target) {
    TweenManager* manager = TryManager();
    return manager && manager->IsTweening(target);
}

void Tweens::SetDefaultEase(Ease ease) {
    // Add copies the ease into each new tween, so those already made keep theirs.
    Manager().SetDefaultEase(ease);
}

Ease Tweens::DefaultEase() {
    return Manager().defaultEase();
}

}  // namespace engine
