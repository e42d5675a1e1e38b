// SPDX-License-Identifier: MIT
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void VerticalLayoutGroup::Arrange() {
    auto* self = sceneObject().GetComponent<RectTransform>();
    if (!self) return;
    const auto& children = LayoutChildren();
    if (children.empty()) return;
    Rect area = self->rect();
    float availW = area.width - padding.left - padding.right;
    float availH = area.height - padding.top - padding.bottom;
    float total = 0;
    // Children are measured against this rectangle, already known.
    for (RectTransform* c : children) total += c->RectInParentOfSize(area.size()).height;
    total += spacing * static_cast<float>(children.size() - 1);
    float y = padding.top + (availH - total) * AlignYFromTop();
    for (RectTransform* c : children) {
        Vec2 size = c->RectInParentOfSize(area.size()).size();
        float x = padding.left + (availW - size.x) * AlignX();
        Place(*c, {x, y}, size);
        y += size.y + spacing;
    }
}

}  // namespace engine
