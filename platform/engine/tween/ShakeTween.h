// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/tween/TweenCore.h"

namespace engine {

// Shakes a position about where it was when the shake started, in the x/y plane (z orders the
// layers of this 2D game, so it stays). The path is a zig-zag through random points drawn from
// the shared generator when the shake is made, so a seeded run shakes the same way every time:
// each point lies `strength` away from the rest position (less and less with `fadeOut`, down
// to nothing), turned from the previous direction by 180 degrees plus or minus up to
// `randomness`. There are about `vibrato` points per second, each reached in an equal share of
// the duration with the tween's ease; the last point is the rest position itself.
class ShakeTween : public TweenCore {
public:
    using Getter = std::function<Vec3()>;
    using Setter = std::function<void(Vec3)>;

    ShakeTween(Getter getter, Setter setter, float seconds, float strength, int vibrato, float randomness,
               bool snapping, bool fadeOut);

    // Offsets from the rest position, in order; the last one is zero.
    const std::vector<Vec2>& points() const { return points_; }

protected:
    void Startup() override;
    void Evaluate(float t, int loop) override;

private:
    Getter getter_;
    Setter setter_;
    std::vector<Vec2> points_;
    bool snapping_;
    Vec3 rest_{};
};

}  // namespace engine
