// SPDX-License-Identifier: MIT
// Internal to platform/physics: the only header that includes Box2D. Game code never includes it.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {

class Collider2D;
class HingeJoint2D;
class Rigidbody2D;
class SceneObject;
class Transform;

// A parent transform's world mapping, worked out once for all the bodies under it in a step
// (the links of a chain share their ingredient's root). Both maps are affine, so three points
// give them exactly.
struct ParentFrame {
    const Transform* parent = nullptr;
    uint64_t version = 0;
    // world = A local + t (forward), local = B world + u (inverse)
    float a00 = 1, a01 = 0, a10 = 0, a11 = 1, tx = 0, ty = 0;
    float b00 = 1, b01 = 0, b10 = 0, b11 = 1, ux = 0, uy = 0;
    float rotation = 0;

    void Use(const Transform* p);
    Vec2 ToWorld(Vec2 local) const {
        return {a00 * local.x + a01 * local.y + tx, a10 * local.x + a11 * local.y + ty};
    }
    Vec2 ToLocal(Vec2 world) const {
        return {b00 * world.x + b01 * world.y + ux, b10 * world.x + b11 * world.y + uy};
    }
};

// The Box2D world and what the components share about it: the layer filter, the queue of
// contact events (Box2D forbids changing the world inside its callbacks, so they wait until the
// step is over), the bodies synced each step, and joints waiting for their bodies.
class PhysicsBackend : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
public:
    PhysicsBackend();
    ~PhysicsBackend() override;

    b2World& world() { return *world_; }
    const b2World& world() const { return *world_; }
    // Holds every collider that has no body, in world coordinates.
    b2Body* ground() { return ground_; }

    // Layers
    uint32_t mask(int layer) const { return masks_[static_cast<size_t>(layer)]; }
    void SetMask(int layer, uint32_t mask) { masks_[static_cast<size_t>(layer)] = mask; }
    void RefilterAll();
    static int ClampLayer(int layer);

    // Bodies synced each step, parents before children.
    void AddSimulated(Rigidbody2D* rb);
    void RemoveSimulated(Rigidbody2D* rb);
    int simulatedCount() const { return static_cast<int>(simulated_.size()); }

    // Colliders without a body: checked once at the next step (objects are placed right after
    // they are made) and on SyncTransforms, never otherwise.
    void AddStatic(Collider2D* collider);
    void RemoveStatic(Collider2D* collider);
    void SyncStatics(bool all);

    void AddPendingJoint(HingeJoint2D* joint);
    void RemovePendingJoint(HingeJoint2D* joint);

    uint32_t NextColliderId() { return ++lastColliderId_; }

    // Makes the Box2D world afresh with what it holds now, body by body in the order they were
    // made, so the next steps depend only on the bodies, never on the world's history (the
    // broad phase's tree and its proxy numbers, the order of its lists). Contacts are found anew.
    void Rebuild();

    // One step: teleports, the simulation, write-back.
    void Step(float dt, int velocityIterations, int positionIterations);
    // Hands the queued events to the components (outside the step).
    void Dispatch();
    bool stepping() const { return stepping_; }

    // b2ContactListener
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    // b2ContactFilter
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    // b2DestructionListener
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    static Collider2D* ColliderOf(const b2Fixture* fixture) {
        // GetUserData is not const in Box2D 2.4; reading it changes nothing.
        return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }
    static b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
    static Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

private:
    struct Side {
        Ref<Collider2D> collider;
        Ref<Rigidbody2D> rigidbody;
    };
    struct Event {
        bool begin;
        bool trigger;
        Side a, b;
        Vec2 velocityA, velocityB;
        int pointCount = 0;
        Vec2 points[2];
        float separations[2] = {0, 0};
        Vec2 normal;  // from a to b
    };
    void Queue(b2Contact* contact, bool begin);
    void DispatchSide(const Event& e, bool sideA);
    void SortSimulated();

    void MakeWorld(b2Vec2 gravity);

    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;
    uint32_t masks_[32];
    // Touching fixture contacts per collider pair: a pair begins at its first and ends at its last.
    std::unordered_map<uint64_t, int> pairs_;
    std::vector<Event> events_;
    ParentFrame frame_;
    std::vector<Rigidbody2D*> simulated_;
    bool simulatedDirty_ = false;
    std::vector<Collider2D*> statics_;
    std::vector<Collider2D*> newStatics_;
    std::vector<HingeJoint2D*> pendingJoints_;
    uint32_t lastColliderId_ = 0;
    bool stepping_ = false;
};

}  // namespace engine
