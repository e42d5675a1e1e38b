// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/RaycastTargetCache.h"

namespace engine {

class Canvas;
class Component;
class Engine;
class Graphic;
class LayoutGroup;
class RenderDevice;
class Renderer;

// Per-engine state of the interface: the live canvases, their layout against the screen size,
// and their drawing, as an overlay of the renderer over the world. Made on first use through
// Engine::Service<UiSystem>() (enabling a canvas does it).
class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The running engine's interface, or nullptr without an engine.
    static UiSystem* current();

    // Screen size in pixels (Screen), never below one pixel.
    static Vec2 screenSize();
    // Re-lays every canvas whose screen size changed since it was laid out.
    void Refresh();

    // Live canvases in draw order: ascending sortingOrder, then enable order.
    std::vector<Canvas*> SortedCanvases() const;
    void SortedCanvases(std::vector<Canvas*>& out) const;
    // Every graphic the pointer can meet, back to front: those of screen-space canvases and of
    // world-space canvases with a camera of their own.
    // Only graphics that take part in ray-casts (raycastTarget on, enabled, active, let through
    // by their canvas groups) are listed.
    std::vector<Graphic*> RaycastTargetsInDrawOrder() const;
    // The same list, kept by the interface: valid until the next call or the next change.
    const std::vector<Graphic*>& RaycastTargets() const;
    const RaycastTargetCache& raycastTargetCache() const { return raycastTargets_; }
    // Graphics and other canvas drawables (particles) of every canvas, back to front.
    std::vector<Component*> DrawablesInDrawOrder() const;
    static std::vector<Component*> DrawablesOf(const Canvas& canvas);

    // Draws every canvas onto the device: canvases in order, elements in hierarchy order.
    void Draw(RenderDevice& device);
    // Overlay order of the interface among the renderer's overlays.
    static constexpr int OVERLAY_ORDER = 100;

    // Canvas bookkeeping.
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    void Register(LayoutGroup* group);
    void Unregister(LayoutGroup* group);
    uint64_t NextSerial() { return ++serial_; }

    // Grows whenever a graphic or a canvas group joins a scene object (wakes) or leaves it (is
    // torn down). What is cached about which objects carry them holds while it stays the same;
    // their flags are read fresh on each use.
    static uint64_t componentVersion() { return componentVersion_; }
    static void NoteComponentChange() { ++componentVersion_; }

private:
    static inline uint64_t componentVersion_ = 0;
    Engine& engine_;
    Renderer* renderer_ = nullptr;
    int overlay_ = 0;
    int hook_ = 0;
    std::vector<Canvas*> canvases_;
    std::vector<LayoutGroup*> layoutGroups_;
    uint64_t serial_ = 0;
    mutable RaycastTargetCache raycastTargets_;
    mutable std::vector<Canvas*> sortedScratch_;
};

}  // namespace engine
