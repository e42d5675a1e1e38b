// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/CanvasGroupChain.h"
#include "platform/ui/UiMesh.h"

namespace engine {

class Canvas;
class Material;
class RectTransform;
class Texture;

// Something an interface element draws: an image, a raw image, a text. Drawn in hierarchy
// order within its canvas, its colour multiplied by the tint of a control and by the alpha of
// the canvas groups above it. With raycastTarget it catches the pointer inside its rectangle.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Interface material for special looks (glitch, drawn); none is the plain default.
    std::shared_ptr<Material> material;

    Graphic() = default;
    Graphic(const Graphic&) = default;

    RectTransform& rectTransform() const;
    Canvas* canvas() const;

    // Multiplier set by a control's colour transition (normal, pressed, disabled...).
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    // Alpha of every canvas group above, times the colour's alpha: what the pointer cannot see.
    float inheritedAlpha() const;
    // Alpha of the canvas groups above alone.
    float groupAlpha() const;

    // The texture this graphic samples, or none for a plain colour.
    virtual const Texture* mainTexture() const { return nullptr; }
    // The triangles to draw, in screen pixels, with the full colour (groups, tint) applied and
    // the graphic's mesh effects (shadows) run.
    void BuildScreenMesh(UiMesh& out) const;
    // Whether the pointer at a screen position hits this graphic (its rectangle).
    virtual bool Raycast(Vec2 screenPosition) const;
    // Whether it takes part in ray-casts now: flag on, active and enabled, groups allow it.
    bool IsRaycastable() const;

    void Awake() override;
    void OnDestroy() override;

protected:
    // Whether the corners go to whole screen pixels: pieces drawn edge to edge (a sliced image)
    // would otherwise each be rounded on its own at a fractional scale and leave a line between.
    virtual bool SnapsToPixels() const { return false; }
    // Fills the mesh in local rectangle coordinates, with `color` applied.
    virtual void OnPopulateMesh(UiMesh& mesh, Color color) const = 0;

private:
    Color tint_{1, 1, 1, 1};
    // Looked up once; the canvas is checked to still be above on each use.
    mutable Ref<RectTransform> rect_;
    mutable Ref<Canvas> canvas_;
    mutable CanvasGroupChain groups_;
};

}  // namespace engine
