// SPDX-License-Identifier: MIT
#pragma once

#include "platform/physics/Collider2D.h"

namespace engine {

// An axis-aligned box in the object's local space.
class BoxCollider2D : public Behaviour<BoxCollider2D, Collider2D> {
public:
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);

protected:
    void GetShapes(std::vector<ColliderShape>& out) const override;

private:
    Vec2 size_{1, 1};
};

}  // namespace engine
