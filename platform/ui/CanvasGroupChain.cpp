// SPDX-License-Identifier: MIT
#include "platform/ui/CanvasGroupChain.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"

namespace engine {

// With `built_` false the next Update searches the tree again, whatever the version says.
void CanvasGroupChain::Forget() {
    line_.clear();
    groups_.clear();
    built_ = false;
}

void CanvasGroupChain::Update(const SceneObject& object) {
    if (built_ && version_ == UiSystem::componentVersion()) {
        // Same parents all the way up: the same groups. Only pointers are compared, so a parent
        // that has gone is never touched.
        size_t i = 0;
        // The version does not cover an object moved under another parent, so the line of parents
        // is compared as well.
        const Transform* t = &object.transform();
        for (; t && i < line_.size() && line_[i] == t; t = t->parent()) ++i;
        // Both must run out together: a leftover `t` means new parents on top, a leftover entry
        // means some were removed.
        if (!t && i == line_.size()) return;
    }
    Forget();
    version_ = UiSystem::componentVersion();
    int level = 0;
    for (const Transform* t = &object.transform(); t; t = t->parent(), ++level) {
        line_.push_back(t);
        // Disabled groups are kept too, because ForEach tests `enabled` on every question and a
        // group may be switched on without a rebuild.
        for (const CanvasGroup* g : t->sceneObject().GetComponents<CanvasGroup>())
            groups_.push_back({g, level});
    }
    built_ = true;
}

template <class F>
void CanvasGroupChain::ForEach(F&& f) const {
    size_t i = 0;
    while (i < groups_.size()) {
        // Entries were added level by level, so a run of equal levels is one object's groups.
        const int level = groups_[i].level;
        bool stop = false;
        for (; i < groups_.size() && groups_[i].level == level; ++i) {
            const CanvasGroup& g = *groups_[i].group;
            if (!g.enabled()) continue;
            if (!f(g)) return;
            stop = stop || g.ignoreParentGroups;
        }
        if (stop) return;
    }
}

bool CanvasGroupChain::Interactable(const SceneObject& object) {
    // Update has to come first: ForEach follows the stored group pointers without checking them.
    Update(object);
    bool ok = true;
    // The assignment both records the flag and ends the visit when it is false.
    ForEach([&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroupChain::BlocksRaycasts(const SceneObject& object) {
    Update(object);
    bool ok = true;
    ForEach([&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

float CanvasGroupChain::Alpha(const SceneObject& object) {
    Update(object);
    float a = 1;
    ForEach([&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

}  // namespace engine
