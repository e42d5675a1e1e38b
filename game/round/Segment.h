// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class HingeJoint2D;
class Rigidbody2D;
}  // namespace engine
class IngredientBase;

// One link of an ingredient's chain: it splats and reports contacts to its ingredient, measures
// its own movement, and freezes into the stack.
class Segment : public engine::Behaviour<Segment> {
public:
    // Gravity scale given at the drop (links float with 0 while travelling).
    static constexpr float TargetGravity = 3;
    static constexpr const char* OBSTACLE_TAG = "Obstacle";
    static constexpr const char* KILL_TAG = "Kill";
    // The splat mark's turn about z.
    static constexpr float SPLAT_ROTATION = -90;

    // Scene-configured.
    engine::Ref<engine::HingeJoint2D> _hingeJoint;
    engine::Ref<engine::Rigidbody2D> Rigidbody;
    engine::Ref<engine::SceneObject> _splatPrefab;

    // Touching anything that is still there (one entry per contact begun and not ended).
    bool IsTouching() const;
    void StartFalling();
    // Becomes a fixed part of the stack: layer 0, no joint, no body, no Segment; colliders stay.
    void SetStatic();
    // 2D distance moved since the last measurement (the first is taken from the origin).
    float GetMovement();

    IngredientBase* ingredient() const;
    size_t touchingCount() const { return _touchingObjects.size(); }
    bool splatted() const { return _splatted; }

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Splat();

    std::vector<engine::Ref<engine::SceneObject>> _touchingObjects;
    engine::Ref<IngredientBase> _ingredient;
    bool _splatted = false;
    engine::Vec2 _lastPos{};
};
