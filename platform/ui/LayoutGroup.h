// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

class RectTransform;

// Base of the automatic layouts: places the active child elements of its object in a row, a
// column or a grid, in child order, inside the padding, aligned as childAlignment says. Children
// are re-placed every frame before drawing and ray-casts (and when the group is enabled), so a
// child added by code (a score digit) lands in its place at once. Placed children are anchored
// at the parent's top-left corner; their own pivots are kept.
class LayoutGroup : public Component {
public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;

    // Places the children now.
    virtual void Arrange() = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override { Arrange(); }

protected:
    // Active children with a RectTransform, in child order. Valid until the next call.
    const std::vector<RectTransform*>& LayoutChildren() const;
    // Horizontal and vertical alignment fractions: 0 left / top, 0.5 centre, 1 right / bottom.
    float AlignX() const;
    float AlignYFromTop() const;
    // Puts a child's top-left corner at `topLeft` (x right, y down from the parent's top-left
    // corner, in canvas units) with the given size.
    static void Place(RectTransform& child, Vec2 topLeft, Vec2 size);
    // Children one after another along a line (left to right, or top to bottom), each at its
    // own size, aligned across the line.
    void ArrangeInLine(bool horizontal, float spacing);

private:
    // Layouts run several times a frame; the list is kept rather than made each time.
    mutable std::vector<RectTransform*> children_;
};

}  // namespace engine
