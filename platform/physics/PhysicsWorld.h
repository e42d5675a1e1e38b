// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "platform/engine/Math.h"
#include "platform/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;
class Engine;
class PhysicsBackend;

// The 2D physics of one engine (a per-engine service). Each fixed step it moves bodies whose
// transforms code has moved, steps the simulation, writes body poses back to their transforms,
// and then (after the step, never inside it) calls the contact and trigger hooks of the
// components involved. Units are world units, seconds and degrees.
class PhysicsWorld {
public:
    static constexpr int LAYER_COUNT = 32;
    static constexpr uint32_t ALL_LAYERS = 0xffffffffu;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The running engine's world, made on first use.
    static PhysicsWorld& Get();

    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);
    // Solver passes per step. More velocity passes make joint chains stiffer.
    int velocityIterations() const { return velocityIterations_; }
    int positionIterations() const { return positionIterations_; }
    void SetIterations(int velocity, int position);

    // Layer collision matrix (layers 0..31); by default every layer collides with every layer.
    // Takes effect at once for existing colliders.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // The layers `layer` collides with, one bit per layer.
    uint32_t GetLayerCollisionMask(int layer) const;

    // First collider along the ray (triggers included) on the layers of `layerMask`.
    std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction,
                                        float distance = std::numeric_limits<float>::infinity(),
                                        uint32_t layerMask = ALL_LAYERS);
    // A collider that contains `point`, or null.
    Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = ALL_LAYERS);

    // Colliders without a body stay where they were made (that is what keeps a frozen stack free
    // each step); after moving such colliders by code, call this to move them too.
    void SyncTransforms();

    // One fixed step with its callbacks, as the engine runs it: for tools and benchmarks that
    // step the world without running frames.
    void Simulate(float deltaTime);

    // Makes the world afresh from what it holds (see PhysicsBackend::Rebuild): from here on the
    // simulation depends only on the bodies, not on what the world held before. Not during a step.
    void Rebuild();

    // True while the simulation runs; the world cannot change then.
    bool stepping() const;

    // Counts, for tests and benchmarks.
    int bodyCount() const;
    // Bodies the layer syncs each step (colliders without a body are not among them).
    int simulatedBodyCount() const;
    int jointCount() const;
    int contactCount() const;

    // For the physics components only.
    PhysicsBackend& backend() { return *backend_; }

private:
    void Step(float deltaTime);
    void Dispatch();

    Engine& engine_;
    std::unique_ptr<PhysicsBackend> backend_;
    int velocityIterations_ = 8;
    int positionIterations_ = 3;
    int stepHook_ = 0;
    int dispatchHook_ = 0;
};

}  // namespace engine
