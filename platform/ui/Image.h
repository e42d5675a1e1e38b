// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/ui/Graphic.h"

namespace engine {

struct Sprite;

// A sprite (or, without one, a plain colour rectangle) filling the element's rectangle.
class Image : public Behaviour<Image, Graphic> {
public:
    enum class Type {
        Simple,
        // Keeps the sprite's borders at their size and stretches the middle.
        Sliced,
    };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    // Fits the sprite inside the rectangle with its own aspect ratio, centred.
    bool preserveAspect = false;

    // Resizes the element to the sprite's size in pixels (canvas units).
    void SetNativeSize();

    const Texture* mainTexture() const override;

protected:
    bool SnapsToPixels() const override { return type == Type::Sliced; }
    void OnPopulateMesh(UiMesh& mesh, Color color) const override;
};

}  // namespace engine
