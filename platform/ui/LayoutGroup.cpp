// SPDX-License-Identifier: MIT
#include "platform/ui/LayoutGroup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace engine {

// Lays out child rectangles along a row or column for the layouts built on this base. Being
// enabled registers the group with the current UiSystem, if there is one, and arranges at once;
// being disabled or destroyed takes it off again. ArrangeInLine gathers the children through
// LayoutChildren, measures them, turns the leftover space into a start offset with AlignX or
// AlignYFromTop, and hands each child to Place, which writes its anchors, size and position.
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

// Refills the one shared list, so a nested call would change it under a loop still reading it.
// Only the child's own active flag is tested, not that of its ancestors.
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
    // The anchored position locates the pivot, with y up, hence the flipped sign. A 100 x 40 child
    // at {10, 20} from the top left with a centred pivot gets {10 + 50, -20 - 40 + 20} = {60,
    // -40}.
    Vec2 position{topLeft.x + pivot.x * size.x, -topLeft.y - size.y + pivot.y * size.y};
    // Only writes what changed, so a settled layout costs no transform updates.
    if (!(child.anchorMin() == Vec2{0, 1}) || !(child.anchorMax() == Vec2{0, 1}))
        child.SetAnchors({0, 1}, {0, 1});
    if (!(child.sizeDelta() == size)) child.SetSizeDelta(size);
    if (!(child.anchoredPosition() == position)) child.SetAnchoredPosition(position);
}

void LayoutGroup::ArrangeInLine(bool horizontal, float spacing) {
    auto* self = sceneObject().GetComponent<RectTransform>();
    if (!self) return;
    const auto& children = LayoutChildren();
    if (children.empty()) return;
    Rect area = self->rect();
    float availW = area.width - padding.left - padding.right;
    float availH = area.height - padding.top - padding.bottom;
    float total = 0;
    // Children are measured against this rectangle, already known.
    for (RectTransform* c : children) {
        Rect r = c->RectInParentOfSize(area.size());
        total += horizontal ? r.width : r.height;
    }
    // Gaps lie only between children; the empty list has already returned, so the unsigned size()
    // - 1 cannot wrap.
    total += spacing * static_cast<float>(children.size() - 1);
    // Three children 50 wide with spacing 10 total 170; centred in 300 they start 65 past the left
    // padding. Children that do not fit make the slack negative, so a centred line overflows
    // equally at both ends.
    float along = horizontal ? padding.left + (availW - total) * AlignX()
                             : padding.top + (availH - total) * AlignYFromTop();
    for (RectTransform* c : children) {
        Vec2 size = c->RectInParentOfSize(area.size()).size();
        if (horizontal) {
            Place(*c, {along, padding.top + (availH - size.y) * AlignYFromTop()}, size);
            along += size.x + spacing;
        } else {
            Place(*c, {padding.left + (availW - size.x) * AlignX(), along}, size);
            along += size.y + spacing;
        }
    }
}

}  // namespace engine
