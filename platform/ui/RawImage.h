// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/render/Rect.h"
#include "platform/ui/Graphic.h"

namespace engine {

// A whole texture drawn over the element's rectangle through a texture-coordinate window;
// moving the window past 0..1 tiles the picture (texture sampling wraps).
class RawImage : public Behaviour<RawImage, Graphic> {
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};

    void SetNativeSize();

    const Texture* mainTexture() const override { return texture.get(); }

protected:
    void OnPopulateMesh(UiMesh& mesh, Color color) const override;
};

}  // namespace engine
