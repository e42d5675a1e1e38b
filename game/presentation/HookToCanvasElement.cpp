// SPDX-License-Identifier: MIT
#include "game/presentation/HookToCanvasElement.h"

#include "game/shared/Helpers.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"

void HookToCanvasElement::Update() {
    if (!_transform) return;
    engine::Vec2 p = Helpers::GetWorldPositionOfCanvasElement(*_transform);
    transform().SetPosition({p.x, p.y, 0});
    // It stands for the element: while a screen in front has put the element away, what hangs
    // here goes too instead of showing through that screen.
    bool shown = _transform->sceneObject().activeInHierarchy();
    for (engine::Transform* child : transform().children())
        if (child->sceneObject().activeSelf() != shown) child->sceneObject().SetActive(shown);
}

void HookToCanvasElement::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_transform);
}
