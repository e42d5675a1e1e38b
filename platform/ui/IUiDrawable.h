// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/UiMesh.h"

namespace engine {

class Material;
class Texture;

// Something other than a graphic that draws inside a canvas, in hierarchy order with the
// graphics (a particle burst on a menu). It takes no part in ray-casts.
class IUiDrawable {
public:
    virtual ~IUiDrawable() = default;
    // Fills `mesh` in screen pixels (y up) with colours final, and names what to draw it with.
    virtual void BuildUiMesh(UiMesh& mesh, const Texture*& texture, const Material*& material) const = 0;
};

}  // namespace engine
