// SPDX-License-Identifier: MIT
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {
// Walks the enabled groups from `object` upwards until one ignores its parents.
template <class F>
void ForEachGroupUp(const SceneObject& object, F&& f) {
    // The object's own groups are visited first, then those of each parent in turn. `f` returning
    // false ends the walk at once, even between two groups on the same object.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->sceneObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            // The walk still finishes this object, so its other groups count too. A disabled group
            // was skipped above and cannot stop it.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::AlphaAt(const SceneObject& object) {
    float a = 1;
    // Alpha 0.5 under a parent group of 0.5 gives 0.25; with no enabled group it stays 1.
    ForEachGroupUp(object, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
    bool ok = true;
    ForEachGroupUp(object, [&](const CanvasGroup& g) {
        // The flag is also the answer to "go on?", so the first group that forbids settles the
        // result.
        ok = g.interactable;
        return ok;
    });
    return ok;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& object) {
    bool ok = true;
    ForEachGroupUp(object, [&](const CanvasGroup& g) {
        ok = g.blocksRaycasts;
        return ok;
    });
    return ok;
}

void CanvasGroup::Awake() {
    UiSystem::NoteComponentChange();
}

void CanvasGroup::OnDestroy() {
    UiSystem::NoteComponentChange();
}

float CanvasGroup::effectiveAlpha() const {
    return AlphaAt(sceneObject());
}
bool CanvasGroup::effectiveInteractable() const {
    return InteractableAt(sceneObject());
}
bool CanvasGroup::effectiveBlocksRaycasts() const {
    return BlocksRaycastsAt(sceneObject());
}

}  // namespace engine
