// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class SceneObject;
class Transform;

// The graphics that catch the pointer, back to front, as a walk down the canvases lists them:
// an element is skipped when it or an object above it is inactive or being removed, when it is
// disabled or not a ray-cast target, or when the canvas groups above let the pointer through.
//
// That walk has to find the graphics and groups among every object's components, which costs
// far more than the pointer test itself, and the pointer is routed every frame. So the shape it
// found is kept: the objects visited, their children, which of their components are graphics or
// groups. Each use checks in one pass that the shape still holds (the same canvases in order,
// every kept object with the same children, active flag and removal flag, and no graphic or
// group woken or torn down since: UiSystem::componentVersion), walks again only if not, and
// reads every flag (enabled, raycastTarget, blocksRaycasts, ignoreParentGroups) fresh.
class RaycastTargetCache {
public:
    // `canvases`: the live root canvases in draw order (UiSystem::SortedCanvases).
    const std::vector<Graphic*>& Targets(const std::vector<Canvas*>& canvases);

    // How often the shape had to be found again (for tests and benchmarks).
    uint64_t rebuilds() const { return rebuilds_; }

private:
    struct Node {
        const SceneObject* object;
        int parent;  // index into nodes_, -1 at a canvas
        bool activeSelf;
        bool pendingDestroy;
        bool open;  // visited below: active and staying
        uint32_t childBegin, childCount;
        uint32_t groupBegin, groupCount;
        uint32_t graphicBegin, graphicCount;
    };
    // Canvases that take part: overlays, and world-space ones with a camera of their own.
    void Eligible(const std::vector<Canvas*>& canvases, std::vector<const Canvas*>& out) const;
    bool Holds() const;
    void Rebuild();
    void Visit(const Transform& t, int parent);

    std::vector<const Canvas*> roots_;  // as last built
    std::vector<int> rootNodes_;
    std::vector<Node> nodes_;  // depth first, in draw order
    std::vector<const Transform*> children_;
    std::vector<const CanvasGroup*> groups_;
    std::vector<Graphic*> graphics_;
    uint64_t version_ = 0;
    bool built_ = false;
    uint64_t rebuilds_ = 0;

    std::vector<const Canvas*> eligible_;
    std::vector<uint8_t> blocks_;
    std::vector<Graphic*> targets_;
};

}  // namespace engine
