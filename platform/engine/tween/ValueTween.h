// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <functional>
#include <utility>

#include "platform/engine/Math.h"
#include "platform/engine/tween/TweenCore.h"

namespace engine {

// The value kinds a tween can carry.
template <class T>
concept Tweenable =
    std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Color>;

// Tweens one value from what `getter` reads at the start to `end`, writing it through `setter`.
template <Tweenable T>
class ValueTween : public TweenCore {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    // Turns the requested end into the one to play once the start is known (a rotation going
    // the short way round).
    using EndResolver = std::function<T(T start, T end)>;

    ValueTween(Getter getter, Setter setter, T end, float seconds, EndResolver resolveEnd = nullptr)
        : getter_(std::move(getter)),
          setter_(std::move(setter)),
          resolveEnd_(std::move(resolveEnd)),
          requestedEnd_(end),
          end_(end) {
        duration = seconds;
    }

    T start() const { return start_; }
    T end() const { return end_; }

protected:
    void Startup() override {
        if (getter_) start_ = getter_();
        end_ = resolveEnd_ ? resolveEnd_(start_, requestedEnd_) : requestedEnd_;
    }
    void Evaluate(float t, int) override {
        if (!setter_) return;
        float e = Eased(t);
        // The ends are written exactly, not as a sum that may round off by a bit.
        setter_(e == 1 ? end_ : (e == 0 ? start_ : math::Lerp(start_, end_, e)));
    }

private:
    Getter getter_;
    Setter setter_;
    EndResolver resolveEnd_;
    T requestedEnd_;
    T start_{};
    T end_;
};

}  // namespace engine
