// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "platform/physics/ContactPoint2D.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class SceneObject;

// What OnCollisionEnter2D/Exit2D receive, from the point of view of the object being called.
// Names follow the usual engine: `collider` is the OTHER side's collider and `otherCollider` is
// this side's. The pointers are valid during the callback only; keep a Ref to hold on to them.
// An exit caused by the other side's removal arrives with the other side's fields null.
struct Collision2D {
    // The other side.
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    // The scene object that owns the other collider (not its body's object).
    SceneObject* sceneObject = nullptr;
    // This side.
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;

    // Velocity of the other side relative to this one, world units per second, at the contact's
    // begin or end.
    Vec2 relativeVelocity;
    // Contact points at the begin; none on exit.
    int contactCount = 0;
    std::array<ContactPoint2D, 2> contacts{};
};

}  // namespace engine
