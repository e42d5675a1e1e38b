// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace engine {

class Scene;

// A node of a scene: a transform, components, a name, a tag, a layer and an active flag.
// Objects are owned by their scene; hold them through Ref<SceneObject> across frames.
class SceneObject : public Object {
public:
    // Creates an object in the scene being built, or the active scene; under `parent` if given.
    static SceneObject* Create(std::string name, Transform* parent = nullptr);
    // Creates an object in a given scene (templates live in a scene that never runs).
    static SceneObject* CreateIn(Scene& scene, std::string name, Transform* parent = nullptr);

    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    // Kept up to date by every SetActive and SetParent, as the frame asks it of every component.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    bool pendingDestroy() const { return pendingDestroy_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // Adds a component made elsewhere (a clone); it wakes like one made by AddComponent.
    Component* AttachComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects included only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->sceneObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Finds a descendant by name (depth first).
    SceneObject* FindChild(const std::string& name) const;

private:
    friend class Scene;
    friend class Transform;
    friend void Destroy(Component*);
    friend void Destroy(SceneObject*);
    friend SceneObject* Instantiate(const SceneObject&, Vec3, float, Transform*);
    SceneObject(Scene* scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    void RefreshHierarchyFlag();
    void RefreshActivation(bool wasActive);
    void Activate();
    void Deactivate();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.children())
            child->sceneObject().CollectInChildren(out, includeInactive);
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

// Removes an object (with its children) or a component at the end of the frame, since the
// callbacks running now may still be using it.
void Destroy(SceneObject* object);
void Destroy(Component* component);
inline void Destroy(SceneObject& object) {
    Destroy(&object);
}

// Keeps an object (a root) alive across scene loads.
void DontDestroyOnLoad(SceneObject* object);

// Clones an object template or a live object with its whole tree and component state. The copy
// is placed at world `position`/`rotation` under `parent` and becomes active if the original was.
SceneObject* Instantiate(const SceneObject& original, Vec3 position, float rotation,
                         Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

template <class T>
T* Instantiate(const T& componentOfTemplate, Vec3 position, float rotation, Transform* parent = nullptr) {
    SceneObject* copy = Instantiate(componentOfTemplate.sceneObject(), position, rotation, parent);
    return copy->GetComponent<T>();
}

}  // namespace engine
