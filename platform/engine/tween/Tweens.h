// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/RotateMode.h"
#include "platform/engine/tween/Sequence.h"
#include "platform/engine/tween/Tween.h"
#include "platform/engine/tween/ValueTween.h"

namespace engine {

class Transform;
class TweenManager;

// Makers of tweens on the running engine's TweenManager. Every tween starts from the value its
// target has when the tween starts (after its delay), eases with the default ease (OutQuad)
// unless told otherwise, and may be given a duration of 0 to jump to its end at once.
//
// Anything with a colour or a float field gets its one-liner through the member forms:
//   Tweens::Fade(image, &Graphic::color, 0.6f, 1)    Tweens::To(group, &CanvasGroup::alpha, 1.0f, 0.3f)
// The object is the tween's target: destroyed, the tween stops silently.
class Tweens {
public:
    // --- Any value, through a getter and a setter. Bind a target (SetTarget) when the pair
    // touches an object that may be destroyed.
    template <Tweenable T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
        return Add(std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration),
                   true);
    }
    // A field of an object, which becomes the target.
    template <class Owner, class Base, Tweenable T>
    requires std::derived_from<Owner, Base> && std::derived_from<Owner, Object>
    static Tween To(Owner& target, T Base::*field, std::type_identity_t<T> end, float duration) {
        Base* object = &target;
        return To<T>([object, field] { return object->*field; }, [object, field](T v) { object->*field = v; },
                     end, duration)
            .SetTarget(target);
    }
    // A value that belongs to nobody: `onValue` gets each step of `from` towards `to`.
    static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);

    // --- Colours. Fade changes only the alpha, leaving whatever colour the target has.
    static Tween ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                         float duration);
    static Tween Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha,
                      float duration);
    template <class Owner, class Base>
    requires std::derived_from<Owner, Base> && std::derived_from<Owner, Object>
    static Tween ColorTo(Owner& target, Color Base::*field, Color end, float duration) {
        return To(target, field, end, duration);
    }
    template <class Owner, class Base>
    requires std::derived_from<Owner, Base> && std::derived_from<Owner, Object>
    static Tween Fade(Owner& target, Color Base::*field, float alpha, float duration) {
        Base* object = &target;
        return Fade([object, field] { return object->*field; },
                    [object, field](Color c) { object->*field = c; }, alpha, duration)
            .SetTarget(target);
    }

    // --- Transforms (the transform is the target). World position unless "Local".
    static Tween Move(Transform& transform, Vec3 end, float duration);
    static Tween LocalMove(Transform& transform, Vec3 end, float duration);
    // One axis; the others keep whatever they have at each step.
    static Tween MoveX(Transform& transform, float end, float duration);
    static Tween MoveY(Transform& transform, float end, float duration);
    static Tween LocalMoveX(Transform& transform, float end, float duration);
    static Tween LocalMoveY(Transform& transform, float end, float duration);
    // Angle about z, in degrees.
    static Tween Rotate(Transform& transform, float endDegrees, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& transform, float endDegrees, float duration,
                             RotateMode mode = RotateMode::Fast);
    // Local scale.
    static Tween Scale(Transform& transform, Vec3 end, float duration);
    static Tween Scale(Transform& transform, float end, float duration);
    // Shakes the local position about where it is when the shake starts and comes back there at
    // the end. `strength`: how far, `vibrato`: about how many shakes per second, `randomness`:
    // degrees (0..180) by which each shake may turn away from straight back, `snapping`: whole
    // units only, `fadeOut`: the strength runs down to nothing over the duration.
    static Tween ShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                               float randomness = 90, bool snapping = false, bool fadeOut = true);

    // --- Timelines.
    static Sequence NewSequence();

    // --- Control. Killing finds tweens by their target, and never calls a completion unless
    // asked to complete.
    static int Kill(const Object& target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object& target);

    static void SetDefaultEase(Ease ease);
    static Ease DefaultEase();

private:
    static Tween Add(std::shared_ptr<TweenCore> tween, bool applyAtOnce);
};

}  // namespace engine
