// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Object.h"

namespace engine {

class CloneMap;
class Coroutine;
class SceneObject;
class Transform;
struct Collision2D;
class Collider2D;

using CoroutineId = uint64_t;
using InvokeId = uint64_t;

// Game logic lives in components attached to scene objects. Hooks run in this order within a
// frame: FixedUpdate (per physics step) with contact callbacks after each step, Start (once,
// before the first Update), Update, LateUpdate. Awake and OnEnable run at once when a component
// is created on an active object (later, at activation, for one created inactive).
class Component : public Object {
public:
    Component() = default;
    // Copies are made by cloning: the clone is unattached until placed on its new object.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& sceneObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Timed sequences, stopped when the object is deactivated or the component torn down.
    CoroutineId StartCoroutine(Coroutine&& coroutine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

    // Delayed and repeating calls in game time; cancelled when the component is torn down.
    InvokeId Invoke(std::function<void()> fn, float delay);
    InvokeId InvokeRepeating(std::function<void()> fn, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(InvokeId id);
    bool IsInvoking() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

    virtual std::unique_ptr<Component> Clone() const = 0;
    // Called on a fresh clone: point links into the cloned tree at their copies.
    virtual void RemapReferences(const CloneMap&) {}

    // Engine bookkeeping, not for game code.
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

private:
    friend class SceneObject;
    friend class Scene;
    friend void Destroy(Component*);
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool destroyed_ = false;
};

// Concrete components derive from Behaviour<Self> (or Behaviour<Self, Base> for a chain) to be
// cloneable by copy: cloning an object template, or a live object, copies each component's state.
template <class Self, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

}  // namespace engine
