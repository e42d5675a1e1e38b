// SPDX-License-Identifier: MIT
#include "platform/ui/Graphic.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/IMeshModifier.h"
#include "platform/ui/RectTransform.h"

namespace engine {

RectTransform& Graphic::rectTransform() const {
    return RectTransform::Of(sceneObject());
}

Canvas* Graphic::canvas() const {
    return sceneObject().GetComponentInParent<Canvas>();
}

void Graphic::Awake() {
    RectTransform::Of(sceneObject());
}

float Graphic::inheritedAlpha() const {
    return CanvasGroup::AlphaAt(sceneObject()) * color.a;
}

void Graphic::BuildScreenMesh(UiMesh& out) const {
    out.Clear();
    Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b,
            color.a * tint_.a * CanvasGroup::AlphaAt(sceneObject())};
    OnPopulateMesh(out, c);
    for (auto& component : sceneObject().components())
        if (auto* modifier = dynamic_cast<const IMeshModifier*>(component.get());
            modifier && component->enabled())
            modifier->ModifyMesh(out);
    const Transform& t = transform();
    for (UiVertex& v : out.vertices) v.position = t.TransformPoint({v.position.x, v.position.y, 0}).xy();
}

bool Graphic::Raycast(Vec2 screenPosition) const {
    return rectTransform().ContainsWorldPoint(screenPosition);
}

bool Graphic::IsRaycastable() const {
    return raycastTarget && isActiveAndEnabled() && CanvasGroup::BlocksRaycastsAt(sceneObject());
}

}  // namespace engine
