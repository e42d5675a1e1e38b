// SPDX-License-Identifier: MIT
#pragma once

#include "platform/physics/Collider2D.h"

namespace engine {

// A circle; its radius grows with the larger axis of the object's scale.
class CircleCollider2D : public Behaviour<CircleCollider2D, Collider2D> {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    void GetShapes(std::vector<ColliderShape>& out) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
