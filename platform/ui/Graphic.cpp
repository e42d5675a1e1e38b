// SPDX-License-Identifier: MIT
#include "platform/ui/Graphic.h"

#include <cmath>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/IMeshModifier.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace engine {

// Takes the kept reference only while it belongs to this very object. Graphics can be copied, so
// rect_ may name the source's rectangle, and without the owner test a copy would measure itself
// against the wrong element.
RectTransform& Graphic::rectTransform() const {
    if (RectTransform* rt = rect_.get(); rt && &rt->sceneObject() == &sceneObject()) return *rt;
    RectTransform& rt = RectTransform::Of(sceneObject());
    rect_ = &rt;
    return rt;
}

Canvas* Graphic::canvas() const {
    // A graphic can be moved to another parent, so the kept canvas counts only while it is still
    // above this object. When none is found null is stored, and the next call searches again.
    if (Canvas* c = canvas_.get(); c && transform().IsChildOf(&c->transform())) return c;
    Canvas* c = sceneObject().GetComponentInParent<Canvas>();
    canvas_ = c;
    return c;
}

void Graphic::Awake() {
    RectTransform::Of(sceneObject());
    UiSystem::NoteComponentChange();
}

void Graphic::OnDestroy() {
    UiSystem::NoteComponentChange();
}

float Graphic::groupAlpha() const {
    const SceneObject& o = sceneObject();
    // The kept chain only knows about groups that have woken, which needs a live active object.
    if (o.activeInHierarchy() && o.scene().live()) return groups_.Alpha(o);
    return CanvasGroup::AlphaAt(o);
}

// Leaves out tint_, so a control's colour transition does not change this value, though it does
// change what is drawn.
float Graphic::inheritedAlpha() const {
    return groupAlpha() * color.a;
}

void Graphic::BuildScreenMesh(UiMesh& out) const {
    out.Clear();
    Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * groupAlpha()};
    OnPopulateMesh(out, c);
    for (auto& component : sceneObject().components())
        if (auto* modifier = dynamic_cast<const IMeshModifier*>(component.get());
            modifier && component->enabled())
            modifier->ModifyMesh(out);
    const Transform& t = transform();
    for (UiVertex& v : out.vertices) v.position = t.TransformPoint({v.position.x, v.position.y, 0}).xy();
    // Only an overlay is in screen pixels; a world-space canvas is in world units.
    const Canvas* on = SnapsToPixels() ? canvas() : nullptr;
    if (on && on->rootCanvas().renderMode == Canvas::RenderMode::ScreenSpaceOverlay)
        for (UiVertex& v : out.vertices) v.position = {std::round(v.position.x), std::round(v.position.y)};
}

bool Graphic::Raycast(Vec2 screenPosition) const {
    const Canvas* c = canvas();
    // Under an overlay canvas, or none, the screen position is used directly as a world position.
    if (!c || c->rootCanvas().renderMode == Canvas::RenderMode::ScreenSpaceOverlay)
        return rectTransform().ContainsWorldPoint(screenPosition);
    // A world-space canvas is pointed at through its own camera, inside that camera's view.
    const Camera* camera = c->rootCanvas().worldCamera.get();
    // Without a camera a world-space canvas cannot be hit.
    if (!camera || !camera->pixelRect().Contains(screenPosition)) return false;
    Vec3 world = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0});
    return rectTransform().ContainsWorldPoint(world.xy());
}

bool Graphic::IsRaycastable() const {
    return raycastTarget && isActiveAndEnabled() && groups_.BlocksRaycasts(sceneObject());
}

}  // namespace engine
