// SPDX-License-Identifier: MIT
#pragma once

namespace engine {

class Graphic;
class SceneObject;

// One interface element under a screen point.
struct RaycastResult {
    Graphic* graphic = nullptr;
    SceneObject* gameObject = nullptr;
    // Place in the hit list: 0 is the topmost (drawn last).
    int index = 0;
};

}  // namespace engine
