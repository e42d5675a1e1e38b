// SPDX-License-Identifier: MIT
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void HorizontalLayoutGroup::Arrange() {
    auto* self = sceneObject().GetComponent<RectTransform>();
    if (!self) return;
    const auto& children = LayoutChildren();
    if (children.empty()) return;
    Rect area = self->rect();
    float availW = area.width - padding.left - padding.right;
    float availH = area.height - padding.top - padding.bottom;
    float total = 0;
    // Children are measured against this rectangle, already known.
    for (RectTransform* c : children) total += c->RectInParentOfSize(area.size()).width;
    total += spacing * static_cast<float>(children.size() - 1);
    float x = padding.left + (availW - total) * AlignX();
    for (RectTransform* c : children) {
        Vec2 size = c->RectInParentOfSize(area.size()).size();
        float y = padding.top + (availH - size.y) * AlignYFromTop();
        Place(*c, {x, y}, size);
        x += size.x + spacing;
    }
}

}  // namespace engine
