// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class CanvasGroup;
class SceneObject;
class Transform;

// The canvas groups on one object and above it, found once and kept while the object's line of
// parents and the graphics and groups of the scene stay the same (UiSystem::componentVersion).
// Each question then reads the groups' flags fresh and answers as CanvasGroup::InteractableAt
// and its siblings would, without searching every component up the tree: a control asks every
// frame, and that search was most of the cost of an idle interface.
//
// Ask only about an object that is active in a running scene: a group added under an inactive
// object wakes (and is noticed) only when the object is activated.
class CanvasGroupChain {
public:
    CanvasGroupChain() = default;
    // A copy belongs to another object (a clone): it starts empty.
    CanvasGroupChain(const CanvasGroupChain&) {}
    CanvasGroupChain& operator=(const CanvasGroupChain&) {
        Forget();
        return *this;
    }

    bool Interactable(const SceneObject& object);
    bool BlocksRaycasts(const SceneObject& object);
    float Alpha(const SceneObject& object);

    void Forget();

private:
    struct Entry {
        const CanvasGroup* group;
        int level;  // how far above the object: 0 for its own groups
    };
    void Update(const SceneObject& object);
    // Visits the enabled groups nearest first until one returns false or a level with a group
    // that ignores its parents is done.
    template <class F>
    void ForEach(F&& f) const;

    std::vector<const Transform*> line_;  // the object's transform, then each parent's
    std::vector<Entry> groups_;
    uint64_t version_ = 0;
    bool built_ = false;
};

}  // namespace engine
