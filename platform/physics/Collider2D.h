// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/ColliderShape.h"

class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object or up
// its parents; without one it is static scenery, fixed where it was made (see
// PhysicsWorld::SyncTransforms). The shape follows the transform's scale. Changing a property at
// run time rebuilds the collider: contacts it had end, and new ones begin at the next step.
class Collider2D : public Component {
public:
    Collider2D() = default;
    Collider2D(const Collider2D& other);
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Local offset of the shape, in the object's local space (scaled with it).
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    // Used for the body's mass only when it has auto mass on.
    float density() const { return density_; }
    void SetDensity(float density);

    // The body this collider moves with, or null for static scenery.
    Rigidbody2D* attachedRigidbody() const;
    bool OverlapPoint(Vec2 worldPoint) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The shape's pieces in local space, offset included. Called whenever the collider rebuilds.
    virtual void GetShapes(std::vector<ColliderShape>& out) const = 0;
    // Subclasses call this after changing their geometry.
    void ShapeChanged();

private:
    friend class Rigidbody2D;
    friend class PhysicsBackend;

    Rigidbody2D* FindRigidbody() const;
    // Makes the fixtures on the right body from the current transform and settings.
    void Build();
    void DestroyFixtures();
    bool live() const;
    void ApplyLayer();

    bool isTrigger_ = false;
    Vec2 offset_;
    float friction_ = 0.4f;
    float bounciness_ = 0;
    float density_ = 1;

    // Live state, never copied.
    PhysicsWorld* world_ = nullptr;
    Rigidbody2D* rb_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    bool built_ = false;
    bool dirty_ = false;
    bool removing_ = false;
    int filterLayer_ = 0;
    uint32_t id_ = 0;
    uint64_t syncedVersion_ = 0;
    int staticIndex_ = -1;

public:
    // For the physics layer's filter: the layer the fixtures were made with, and an identity that
    // outlives address reuse.
    int filterLayer() const { return filterLayer_; }
    uint32_t id() const { return id_; }
};

}  // namespace engine
