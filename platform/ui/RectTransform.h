// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render/Rect.h"

namespace engine {

class Canvas;
class SceneObject;

// The layout box of an interface element, kept next to the object's Transform. Anchors are
// fractions of the parent's rectangle, the pivot a fraction of this one; anchoredPosition is the
// pivot's offset from the anchor reference point and sizeDelta what the size adds to the span of
// the anchors, all in canvas units (reference pixels). The layout is written into the Transform's
// local position, so under a screen-space canvas an element's world position is its screen pixel
// position (origin at the bottom-left, y up). Rotation and scale are the Transform's.
//
// Moving the Transform by code (a tween of the local position) is honoured: the anchored
// position follows it.
class RectTransform : public Behaviour<RectTransform> {
public:
    enum class Axis { Horizontal, Vertical };

    // Makes an interface element: a scene object with a RectTransform, under `parent`.
    static RectTransform* Create(std::string name, Transform* parent = nullptr);
    // The element's RectTransform, added when missing.
    static RectTransform& Of(SceneObject& object);

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const;
    Vec2 sizeDelta() const { return sizeDelta_; }
    // Lower-left and upper-right corners relative to the anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;

    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Convenience: anchors and pivot at the same point, a fixed size at a position.
    void SetFixed(Vec2 anchorAndPivot, Vec2 position, Vec2 size);
    // Anchors at the parent's corners: fills the parent, inset by the offsets.
    void SetStretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});

    // The rectangle in local coordinates, relative to the pivot.
    Rect rect() const;
    // The same for a parent rectangle of a known size (a layout that has measured its own).
    Rect RectInParentOfSize(Vec2 parentSize) const;
    // Corners in world space (screen pixels under an overlay canvas): bottom-left, top-left,
    // top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    // Axis-aligned bounds of the world corners.
    Rect worldRect() const;
    // Whether a world point falls inside the (possibly rotated) rectangle. A rectangle scaled to
    // zero on an axis contains nothing.
    bool ContainsWorldPoint(Vec2 world) const;

    // The RectTransform of the parent object, if it has one.
    RectTransform* parentRect() const;
    // The nearest Canvas on this object or above it.
    Canvas* canvas() const;

    // Writes this element's layout into its Transform, then its children's (their anchors
    // depend on this rectangle).
    void ApplyLayout();

    void OnEnable() override;

private:
    friend class Canvas;
    // The point the anchors and pivot name inside the parent rectangle, in the parent's local
    // space.
    Vec2 AnchorReference() const;
    // Takes in a move of the Transform made by someone else.
    void SyncFromTransform() const;
    void ApplySelf();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    mutable Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100, 100};
    // What this component last wrote, to tell its own writes from others'.
    mutable Vec3 writtenLocal_{};
    mutable Vec2 writtenReference_{};
    mutable bool written_ = false;
    // The parent's RectTransform, kept while the parent stays the same.
    mutable const Transform* cachedParent_ = nullptr;
    mutable Ref<RectTransform> cachedParentRect_;
};

}  // namespace engine
