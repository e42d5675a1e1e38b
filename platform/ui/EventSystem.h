// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

namespace engine {

class Engine;
class SceneObject;

// Routes the pointer to the interface. Each frame, at the input phase, every pointer (the
// mouse, or each finger) is ray-cast against the graphics that catch the pointer, topmost first
// (the reverse of the draw order), and the handlers on the top hit or the nearest object above
// it receive enter/exit, down, up, click (pressed and released over the same handler) and drag
// calls. Per engine: `Engine::Get().Service<EventSystem>()`, or `EventSystem::current()`.
class EventSystem {
public:
    // The mouse's pointer id; fingers use their touch ids (0 and up).
    static constexpr int MOUSE_POINTER_ID = -1;

    explicit EventSystem(Engine& engine);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The running engine's event system (made on first use), or nullptr without an engine.
    static EventSystem* current();

    // Pixels a press must move before it becomes a drag.
    float dragThreshold = 10;
    // When false, the input phase leaves the pointer alone (tests feed it by hand).
    bool readInput = true;

    // Every element under a screen position (pixels, y up), topmost first. Fresh each call.
    std::vector<RaycastResult> RaycastAll(Vec2 screenPosition) const;
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // The topmost element under a screen position, or none.
    SceneObject* RaycastTop(Vec2 screenPosition) const;
    // Whether the pointer (the mouse by default) was over an element at its last known position.
    bool IsPointerOverGameObject(int pointerId = MOUSE_POINTER_ID) const;

    // One pointer's state this frame. `pressed` is whether it is held down now; the change
    // since the last call makes the press and the release.
    void ProcessPointer(int pointerId, Vec2 position, bool pressed);
    // A finger lifted or a pointer gone: releases it where it was and forgets it.
    void RemovePointer(int pointerId);
    // Reads the input backend and processes the mouse and the touches (the input phase does).
    void ProcessInput();

    // The element keyboard input goes to (an input field being edited), or none.
    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(SceneObject* object);

    const PointerEventData* pointer(int pointerId) const;

private:
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        bool known = false;
        Ref<SceneObject> clickTarget;  // click handler found under the press
        bool eligibleForClick = false;
        std::vector<Ref<SceneObject>> hovered;  // the enter chain, topmost object first
    };
    void UpdateHover(PointerState& p, SceneObject* over);
    void Press(PointerState& p, SceneObject* over);
    void Release(PointerState& p, SceneObject* over);
    void Drag(PointerState& p);

    Engine& engine_;
    int hook_ = 0;
    std::map<int, PointerState> pointers_;
    Ref<SceneObject> selected_;
};

}  // namespace engine
