// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class SceneObject;

// Position, rotation about z (degrees) and scale of a scene object, local to its parent.
// The game is 2D: rotation is a single angle; z only orders layers and places the camera.
class Transform : public Object {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}

    SceneObject& sceneObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    float localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(float degrees);
    void SetLocalScale(Vec3 s);

    Vec3 position() const;
    float rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(float degrees);
    void SetPositionAndRotation(Vec3 p, float degrees);
    void Translate(Vec3 delta) { SetPosition(position() + delta); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, as moving an object under another should not make it jump.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform* other) const;

    // Grows whenever this transform or an ancestor is moved by code; physics uses it to tell a
    // teleport from its own write-back.
    uint64_t version() const;
    // The same, counting only the moves below `ancestor`: with the ancestor's own version() it
    // gives version() without walking the shared part of the chain again for every child.
    uint64_t versionBelow(const Transform& ancestor) const;

private:
    friend class SceneObject;
    friend class Scene;
    void MarkMoved();

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
};

}  // namespace engine
