// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Fades and locks a whole branch of the interface. Groups nest: alphas multiply down the tree
// and interactable / blocksRaycasts hold only where every group above also allows them, unless
// a group ignores its parents.
class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1;
    // Controls below take no input when false (they also look disabled).
    bool interactable = true;
    // The pointer passes through everything below when false.
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Combined values of this group and the enabled groups above it.
    float effectiveAlpha() const;
    bool effectiveInteractable() const;
    bool effectiveBlocksRaycasts() const;

    // The combined values at an object, over every enabled group on it and above it.
    static float AlphaAt(const SceneObject& object);
    static bool InteractableAt(const SceneObject& object);
    static bool BlocksRaycastsAt(const SceneObject& object);

    // Caches of where groups sit hear of each group that joins or leaves an object.
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine
