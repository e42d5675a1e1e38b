// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {

class SceneObject;

// One pointer's state as the handlers see it. Positions are screen pixels, y up from the bottom.
struct PointerEventData {
    int pointerId = 0;  // 0 the mouse (or first finger), higher ids further fingers
    Vec2 position;
    Vec2 delta;                        // movement since the last frame
    Vec2 pressPosition;                // where the current press began
    Ref<SceneObject> pointerPress;     // the object that received the press (down)
    Ref<SceneObject> rawPointerPress;  // the topmost object under the press
    Ref<SceneObject> pointerEnter;     // the topmost object under the pointer
    Ref<SceneObject> pointerDrag;      // the object receiving drag calls
    bool dragging = false;
    int clickCount = 0;
    // A handler sets this to keep the event from bubbling further up (not needed for the
    // standard handlers, which take the event where they are found).
    bool used = false;
};

}  // namespace engine
