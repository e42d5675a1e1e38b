// SPDX-License-Identifier: MIT
#pragma once

#include "platform/physics/Collider2D.h"

namespace engine {

// A box with round ends: `size` is the full extent; the ends are half circles across the short
// side of `direction`. A capsule no longer than it is wide is a circle.
class CapsuleCollider2D : public Behaviour<CapsuleCollider2D, Collider2D> {
public:
    enum class Direction { Vertical, Horizontal };

    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);

protected:
    void GetShapes(std::vector<ColliderShape>& out) const override;

private:
    Vec2 size_{0.5f, 1};
    Direction direction_ = Direction::Vertical;
};

}  // namespace engine
