// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;
struct ParentFrame;

// A 2D rigid body. Colliders on this object and on children without a body of their own belong
// to it. Moving the transform by code teleports the body before the next step; after each step
// the body's pose is written back to the transform.
//
// Removing the component removes the body and leaves its colliders fixed where they are, as part
// of the static scenery (or on the nearest body further up, if there is one).
class Rigidbody2D : public Behaviour<Rigidbody2D> {
public:
    enum class BodyType { Dynamic, Kinematic, Static };
    enum class ForceMode { Force, Impulse };

    Rigidbody2D() = default;
    // Copies the settings and the current motion; the copy makes its own body when it wakes.
    Rigidbody2D(const Rigidbody2D& other);
    ~Rigidbody2D() override;

    BodyType bodyType() const { return bodyType_; }
    void SetBodyType(BodyType type);

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);

    // World units per second.
    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // The body's mass. With `useAutoMass` the colliders' densities decide it instead.
    float mass() const;
    void SetMass(float mass);
    bool useAutoMass() const { return useAutoMass_; }
    void SetUseAutoMass(bool autoMass);

    // Linear and angular damping.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // An unsimulated body keeps its colliders but takes no part in the world.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    // The body's pose as the simulation has it (the transform follows after each step).
    Vec2 position() const;
    float rotation() const;

    void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);
    void AddTorque(float torque, ForceMode mode = ForceMode::Force);
    bool IsAwake() const;
    void WakeUp();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Collider2D;
    friend class HingeJoint2D;
    friend class PhysicsBackend;

    // Makes the body if it does not exist yet; false when this component cannot have one (not in
    // a running scene, or being removed).
    bool EnsureBody();
    void DestroyBody(bool keepColliders);
    void RefreshEnabled();
    // Mass from the colliders, rescaled to `mass_` unless auto mass is on.
    void ApplyMass();
    void AttachCollider(Collider2D* collider);
    void DetachCollider(Collider2D* collider);
    // Per step: teleport when code moved the transform; pick up layer changes of the colliders.
    void PreStep(ParentFrame& frame);
    // Per step: write the pose back and remember the transform's version.
    void PostStep(ParentFrame& frame);
    int Depth() const;

    BodyType bodyType_ = BodyType::Dynamic;
    float gravityScale_ = 1;
    Vec2 velocity_;
    float angularVelocity_ = 0;
    float mass_ = 1;
    bool useAutoMass_ = false;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool simulated_ = true;

    // Live state, never copied.
    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;
    int childColliders_ = 0;
    uint64_t syncedVersion_ = 0;
    int listIndex_ = -1;
    int depth_ = 0;
    // The order bodies were made in, for a rebuild of the world that does not depend on addresses.
    uint64_t serial_ = 0;
    bool removing_ = false;
    bool wasAwake_ = false;
    bool teleported_ = false;
};

}  // namespace engine
