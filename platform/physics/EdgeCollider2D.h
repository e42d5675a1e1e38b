// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/physics/Collider2D.h"

namespace engine {

// A line through `points` (local space), solid from both sides; `edgeRadius` rounds it.
// Its pieces touching one other collider count as one contact.
class EdgeCollider2D : public Behaviour<EdgeCollider2D, Collider2D> {
public:
    const std::vector<Vec2>& points() const { return points_; }
    // Needs at least two points; fewer leave the collider without a shape.
    void SetPoints(std::vector<Vec2> points);
    float edgeRadius() const { return edgeRadius_; }
    void SetEdgeRadius(float radius);

protected:
    void GetShapes(std::vector<ColliderShape>& out) const override;

private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
    float edgeRadius_ = 0;
};

}  // namespace engine
