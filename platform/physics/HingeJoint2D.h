// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

class b2Joint;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// Pins this object's Rigidbody2D to `connectedBody` (or to a fixed point in the world when there
// is none) at a shared point; the two turn freely about it unless limited. Joined bodies never
// collide with each other unless `enableCollision` is set.
//
// Softness of an ingredient's chain comes from three settings, from floppy to springy:
//   - limits alone: the links swing freely within the range, so a chain drapes over what it hits;
//   - a motor with speed 0 and a small torque: joint friction, so the chain wobbles a little and
//     settles, keeping some of its shape;
//   - a spring (frequency > 0): the joint pulls back towards the angle it was made at, so the
//     chain bends on impact and springs back like jelly. Limits and motor do not apply then.
// The angle is this body's rotation minus the connected body's, less their difference when the
// joint was first made. If either body is removed, the joint breaks for good.
class HingeJoint2D : public Behaviour<HingeJoint2D> {
public:
    struct AngleLimits {
        float min = 0;  // degrees
        float max = 0;
    };
    struct Motor {
        float motorSpeed = 0;  // degrees per second
        float maxMotorTorque = 10000;
    };
    struct Spring {
        float frequency = 0;  // Hz; 0 is no spring
        float dampingRatio = 0.7f;
    };

    HingeJoint2D() = default;
    HingeJoint2D(const HingeJoint2D& other);
    ~HingeJoint2D() override;

    Rigidbody2D* connectedBody() const;
    void SetConnectedBody(Rigidbody2D* body);
    // In this object's local space.
    Vec2 anchor() const { return anchor_; }
    void SetAnchor(Vec2 anchor);
    // In the connected object's local space, or the world when nothing is connected. With
    // auto-configure on (the default) it is worked out from `anchor` when the joint is made, so
    // the bodies do not jump.
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vec2 anchor);
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);

    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool use);
    AngleLimits limits() const { return limits_; }
    void SetLimits(AngleLimits limits);

    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool use);
    Motor motor() const { return motor_; }
    void SetMotor(Motor motor);

    bool useSpring() const { return spring_.frequency > 0; }
    Spring spring() const { return spring_; }
    void SetSpring(Spring spring);

    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // The joint exists in the world (both bodies there, not broken). A joint is made at the start
    // of the first step after it is enabled or changed.
    bool connected() const { return joint_ != nullptr; }
    bool broken() const { return broken_; }
    // Degrees, and degrees per second.
    float jointAngle() const;
    float jointSpeed() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

private:
    friend class PhysicsBackend;
    friend class Rigidbody2D;

    // Queues the joint to be made at the next step.
    void Request();
    // Makes it, when both bodies can exist; otherwise it waits for the following step.
    void TryCreate();
    void DestroyJoint();
    void Rebuild();
    // The world removed the joint with one of its bodies.
    void OnJointLost();
    // Spring strength depends on the bodies' inertia; refreshed when their masses change.
    void RefreshSpring();

    Ref<Rigidbody2D> connectedBody_;
    // Set to a body at some point, so a dead reference means the body went (not "the world").
    bool hasConnected_ = false;
    Vec2 anchor_;
    Vec2 connectedAnchor_;
    bool autoConfigure_ = true;
    bool useLimits_ = false;
    AngleLimits limits_;
    bool useMotor_ = false;
    Motor motor_;
    Spring spring_;
    bool enableCollision_ = false;
    // Fixed at the first making, so remaking the joint keeps its rest shape; copied with it.
    bool configured_ = false;
    float referenceAngle_ = 0;  // radians

    // Live state, never copied.
    PhysicsWorld* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    bool broken_ = false;
    bool pending_ = false;
    bool warned_ = false;
};

}  // namespace engine
