// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

// Fits a few elements laid out for tall phones to wider screens, from the first frame and again
// whenever the shape changes (a resized window). An aspect (width / height) equal to a threshold
// counts as narrow. On a canvas that expands to keep its whole reference area on screen the
// layout never sees more than the reference's own width, so it keeps the narrow values there.
class DetectAspect : public engine::Behaviour<DetectAspect> {
public:
    static constexpr float MENU_WIDE_ASPECT = 0.65f;
    static constexpr float SELECTORS_WIDE_ASPECT = 0.6f;
    static constexpr float UNLOCK_WIDE_ASPECT = 0.7f;

    // Scene-configured; any of them may be missing.
    engine::Ref<engine::RectTransform> _title;
    engine::Ref<engine::Transform> _ingredientSelectorsParent;
    engine::Ref<engine::Transform> _ingredientPreviewParent;
    engine::Ref<engine::Transform> _spinAgainObject;
    engine::Ref<engine::Transform> _safeAreaObject;
    engine::Ref<engine::RectTransform> _unlockTitle;

    // Read the layout's aspect and adapt when it changed.
    void Start() override;
    void Update() override;
    // The adaptation for one aspect.
    void Adapt(float aspect);
    // The main camera's aspect, limited as the canvas this sits on lays out; 0 with no camera.
    float LayoutAspect() const;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Follow();
    float _adapted = -1;
};
