// SPDX-License-Identifier: MIT
#include "platform/ui/LayoutGroup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace engine {

void LayoutGroup::OnEnable() {
    if (UiSystem* ui = UiSystem::current()) ui->Register(this);
    Arrange();
}

void LayoutGroup::OnDisable() {
    if (UiSystem* ui = UiSystem::current()) ui->Unregister(this);
}

void LayoutGroup::OnDestroy() {
    if (UiSystem* ui = UiSystem::current()) ui->Unregister(this);
}

const std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
    children_.clear();
    for (Transform* child : transform().children()) {
        SceneObject& o = child->sceneObject();
        if (!o.activeSelf() || o.pendingDestroy()) continue;
        if (auto* rt = o.GetComponent<RectTransform>()) children_.push_back(rt);
    }
    return children_;
}

float LayoutGroup::AlignX() const {
    switch (childAlignment) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return 1;
        default:
            return 0;
    }
}

float LayoutGroup::AlignYFromTop() const {
    switch (childAlignment) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return 0.5f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return 1;
        default:
            return 0;
    }
}

void LayoutGroup::Place(RectTransform& child, Vec2 topLeft, Vec2 size) {
    Vec2 pivot = child.pivot();
    Vec2 position{topLeft.x + pivot.x * size.x, -topLeft.y - size.y + pivot.y * size.y};
    // Only writes what changed, so a settled layout costs no transform updates.
    if (!(child.anchorMin() == Vec2{0, 1}) || !(child.anchorMax() == Vec2{0, 1}))
        child.SetAnchors({0, 1}, {0, 1});
    if (!(child.sizeDelta() == size)) child.SetSizeDelta(size);
    if (!(child.anchoredPosition() == position)) child.SetAnchoredPosition(position);
}

}  // namespace engine
