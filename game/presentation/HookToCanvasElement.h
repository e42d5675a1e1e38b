// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class RectTransform;
}

// Keeps a world object on the spot of an interface element, whatever the window's shape; what
// hangs under it shows only while the element is there (active).
class HookToCanvasElement : public engine::Behaviour<HookToCanvasElement> {
public:
    engine::Ref<engine::RectTransform> _transform;  // scene-configured

    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;
};
