// SPDX-License-Identifier: MIT
#pragma once

#include <unordered_map>

#include "platform/engine/Coroutine.h"
#include "platform/engine/Math.h"

namespace engine {
class RectTransform;
}

// Small services several parts of the game share: reusable waits for timed sequences, whether
// the pointer is over the interface, and where a canvas marker lies in the world.
class Helpers {
public:
    // One wait per distinct duration, handed to every caller that asks for it; waits hold no
    // state between uses, so sharing them is safe. Entries live as long as the program.
    static const engine::WaitForSeconds& GetWait(float time);
    // Whether the pointer (the mouse, or the last touch) is over any interface element that
    // takes part in ray-casts.
    static bool IsOverUi();
    // The player asked to drop this frame: a tap or click off the interface, G, or Space or the
    // A, X or Y button of a controller while no keyboard focus is shown (that takes them to
    // press the focused control). A key drops wherever the mouse happens to rest.
    static bool DropPressed();
    // The world point (x, y) under a canvas element, seen through the main camera; (0, 0) when
    // there is no camera or its ray misses the element's plane.
    static engine::Vec2 GetWorldPositionOfCanvasElement(const engine::RectTransform& element);

    // How many distinct waits have been made (diagnostics).
    static size_t waitCount() { return WaitDictionary().size(); }

private:
    static std::unordered_map<float, engine::WaitForSeconds>& WaitDictionary();
};
