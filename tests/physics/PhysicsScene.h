// SPDX-License-Identifier: MIT
// Small builders shared by the physics tests: bodies, ground, a contact recorder, chains.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace physics_test {

using namespace engine;

constexpr float STEP = 1.0f / 50.0f;

// Writes down every contact and trigger callback its object gets.
class Recorder : public Behaviour<Recorder> {
public:
    struct Entry {
        std::string kind;   // "enter", "exit", "trigger enter", "trigger exit"
        std::string other;  // the other collider's object, or "-" when it is gone
        bool duringStep = false;
        double fixedTime = 0;
        Vec2 normal;  // first contact normal of an enter
        Vec3 ownPosition;
        Rigidbody2D* otherRigidbody = nullptr;  // this side's body as the collision names it
    };
    std::vector<Entry> log;

    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& e : log) n += e.kind == kind;
        return n;
    }
    int Count(const std::string& kind, const std::string& other) const {
        int n = 0;
        for (auto& e : log) n += e.kind == kind && e.other == other;
        return n;
    }

    void OnCollisionEnter2D(const Collision2D& c) override { Add("enter", c); }
    void OnCollisionExit2D(const Collision2D& c) override { Add("exit", c); }
    void OnTriggerEnter2D(Collider2D& other) override { AddTrigger("trigger enter", other); }
    void OnTriggerExit2D(Collider2D& other) override { AddTrigger("trigger exit", other); }

private:
    void Add(const char* kind, const Collision2D& c) {
        Entry e;
        e.kind = kind;
        e.other = c.sceneObject ? c.sceneObject->name() : "-";
        e.duringStep = PhysicsWorld::Get().stepping();
        e.fixedTime = Time::fixedTime;
        if (c.contactCount > 0) e.normal = c.contacts[0].normal;
        e.ownPosition = transform().position();
        e.otherRigidbody = c.otherRigidbody;
        log.push_back(e);
    }
    void AddTrigger(const char* kind, Collider2D& other) {
        Entry e;
        e.kind = kind;
        e.other = other.sceneObject().name();
        e.duringStep = PhysicsWorld::Get().stepping();
        e.fixedTime = Time::fixedTime;
        log.push_back(e);
    }
};

inline void Steps(Engine& engine, int n, float frame = STEP) {
    for (int i = 0; i < n; ++i) engine.Tick(frame);
}

inline SceneObject* DynamicBox(const std::string& name, Vec2 pos, Vec2 size = {1, 1},
                               Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->transform().SetPosition(Vec3(pos));
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
}

// A flat static line at height y, from -halfWidth to +halfWidth.
inline SceneObject* Ground(const std::string& name = "Ground", float y = 0, float halfWidth = 20) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition({0, y, 0});
    o->AddComponent<EdgeCollider2D>()->SetPoints({{-halfWidth, 0}, {halfWidth, 0}});
    return o;
}

// A horizontal chain of `links` boxes under `root`, each joined to the previous one at their
// shared end; the first is pinned to the world at its left end when `pinned`.
inline std::vector<SceneObject*> Chain(Transform* root, int links, bool pinned, float gravityScale = 1,
                                       int layer = 0) {
    std::vector<SceneObject*> out;
    for (int i = 0; i < links; ++i) {
        SceneObject* link =
            SceneObject::CreateIn(root->sceneObject().scene(), "Link" + std::to_string(i), root);
        link->SetLayer(layer);
        link->transform().SetLocalPosition({0.5f + i * 1.0f, 0, 0});
        auto* rb = link->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(gravityScale);
        // Slightly longer than the spacing, so neighbours overlap at the joint.
        link->AddComponent<BoxCollider2D>()->SetSize({1.1f, 0.3f});
        if (i > 0 || pinned) {
            auto* hinge = link->AddComponent<HingeJoint2D>();
            hinge->SetAnchor({-0.5f, 0});
            if (i > 0) hinge->SetConnectedBody(out.back()->GetComponent<Rigidbody2D>());
        }
        out.push_back(link);
    }
    return out;
}

}  // namespace physics_test
