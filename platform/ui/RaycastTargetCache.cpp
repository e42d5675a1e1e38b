// SPDX-License-Identifier: MIT
#include "platform/ui/RaycastTargetCache.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

namespace engine {

// Lists the graphics that can catch the pointer, reusing a flattened copy of the object tree.
// Targets first filters the canvases into eligible_, then Holds compares the kept tree with the
// live one, and Rebuild walks it anew through Visit if they differ. Each node refers to its
// children, groups and graphics as ranges in shared arrays. Parents are stored before their
// children, so Targets can settle blocking in one forward pass. The returned list is a member that
// the next call overwrites.
void RaycastTargetCache::Eligible(const std::vector<Canvas*>& canvases,
                                  std::vector<const Canvas*>& out) const {
    out.clear();
    for (const Canvas* c : canvases)
        if (c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay || c->worldCamera) out.push_back(c);
}

bool RaycastTargetCache::Holds() const {
    // Relies on Targets having just filled eligible_. The version test comes first because the
    // kept group and graphic pointers may be used only while no such component has come or gone.
    if (!built_ || version_ != UiSystem::componentVersion() || eligible_ != roots_) return false;
    for (size_t i = 0; i < roots_.size(); ++i)
        if (nodes_[static_cast<size_t>(rootNodes_[i])].object != &roots_[i]->sceneObject()) return false;
    // Depth first, so each object is known to still be there (a canvas that is live, or a child
    // its checked parent still lists) before it is read; the kept pointers are only compared.
    for (const Node& n : nodes_) {
        if (n.object->activeSelf() != n.activeSelf || n.object->pendingDestroy() != n.pendingDestroy)
            return false;
        // A closed node recorded no children, so there is nothing to compare; reopening it already
        // fails the flag test above.
        if (!n.open) continue;
        const auto& children = n.object->transform().children();
        if (children.size() != n.childCount) return false;
        // Compared in order, since swapping two siblings changes which one is drawn on top.
        for (uint32_t i = 0; i < n.childCount; ++i)
            if (children[i] != children_[n.childBegin + i]) return false;
    }
    return true;
}

void RaycastTargetCache::Visit(const Transform& t, int parent) {
    const SceneObject& o = t.sceneObject();
    const int index = static_cast<int>(nodes_.size());
    // Inactive or departing objects still get a node, with empty ranges, so that Holds notices
    // when their flags change.
    Node n{&o, parent, o.activeSelf(), o.pendingDestroy(), false, 0, 0, 0, 0, 0, 0};
    n.open = n.activeSelf && !n.pendingDestroy;
    if (n.open) {
        n.groupBegin = static_cast<uint32_t>(groups_.size());
        for (const CanvasGroup* g : o.GetComponents<CanvasGroup>()) groups_.push_back(g);
        n.groupCount = static_cast<uint32_t>(groups_.size()) - n.groupBegin;
        n.graphicBegin = static_cast<uint32_t>(graphics_.size());
        for (Graphic* g : o.GetComponents<Graphic>()) graphics_.push_back(g);
        n.graphicCount = static_cast<uint32_t>(graphics_.size()) - n.graphicBegin;
        // All direct children go in together before any recursion, which keeps the range unbroken:
        // with 5 entries present, 3 children take 5 to 7 and grandchildren start at 8.
        n.childBegin = static_cast<uint32_t>(children_.size());
        n.childCount = static_cast<uint32_t>(t.children().size());
        children_.insert(children_.end(), t.children().begin(), t.children().end());
    }
    nodes_.push_back(n);
    if (!n.open) return;
    // Copied: visiting the children grows children_.
    const uint32_t begin = n.childBegin, count = n.childCount;
    for (uint32_t i = 0; i < count; ++i) Visit(*children_[begin + i], index);
}

void RaycastTargetCache::Rebuild() {
    ++rebuilds_;
    nodes_.clear();
    children_.clear();
    groups_.clear();
    graphics_.clear();
    rootNodes_.clear();
    roots_ = eligible_;
    version_ = UiSystem::componentVersion();
    for (const Canvas* c : roots_) {
        // Taken before Visit, which appends the canvas's own node at exactly this index.
        rootNodes_.push_back(static_cast<int>(nodes_.size()));
        Visit(c->transform(), -1);
    }
    built_ = true;
}

const std::vector<Graphic*>& RaycastTargetCache::Targets(const std::vector<Canvas*>& canvases) {
    Eligible(canvases, eligible_);
    if (!Holds()) Rebuild();
    targets_.clear();
    blocks_.assign(nodes_.size(), 0);
    size_t root = 0;
    bool rootBlocks = true;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        // A negative parent marks the next canvas. roots_ advances in step with these nodes, so
        // this must run before closed nodes are skipped; otherwise a closed canvas would leave
        // later ones paired with the wrong root.
        if (n.parent < 0) {
            // The groups above a canvas (one placed under another object) count as well.
            const Transform* above = roots_[root++]->transform().parent();
            rootBlocks = above ? CanvasGroup::BlocksRaycastsAt(above->sceneObject()) : true;
        }
        if (!n.open) continue;
        bool blocks = n.parent < 0 ? rootBlocks : blocks_[static_cast<size_t>(n.parent)] != 0;
        bool ignoreParents = false, own = true, any = false;
        for (uint32_t k = 0; k < n.groupCount; ++k) {
            const CanvasGroup* g = groups_[n.groupBegin + k];
            // A disabled group counts as absent, leaving the parent's result in force.
            if (!g->enabled()) continue;
            any = true;
            own = own && g->blocksRaycasts;
            ignoreParents = ignoreParents || g->ignoreParentGroups;
        }
        // Several groups on one object must all block. Under a parent that lets the pointer
        // through, a blocking group yields false && true = false, but with ignoreParentGroups its
        // own true stands.
        if (any) blocks = ignoreParents ? own : blocks && own;
        blocks_[i] = blocks;
        // Below a group that lets the pointer through, only a group ignoring its parents can
        // catch it again, so the walk goes on.
        if (!blocks) continue;
        for (uint32_t k = 0; k < n.graphicCount; ++k) {
            Graphic* g = graphics_[n.graphicBegin + k];
            if (g->enabled() && g->raycastTarget) targets_.push_back(g);
        }
    }
    return targets_;
}

}  // namespace engine
