// SPDX-License-Identifier: MIT
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
// Canvas units per sprite pixel: a sprite made at 100 pixels per unit shows pixel for pixel.
float UnitsPerPixel(const Sprite& s) {
    // A sprite at 200 pixels per unit gives 0.5, so 64 pixels cover 32 units. A zero or negative
    // density falls back to 1, which also avoids dividing by zero.
    return s.pixelsPerUnit > 0 ? 100.0f / s.pixelsPerUnit : 1.0f;
}
}  // namespace

const Texture* Image::mainTexture() const {
    return sprite ? sprite->texture.get() : nullptr;
}

void Image::SetNativeSize() {
    if (!sprite || !sprite->texture) return;
    Vec2 size = sprite->textureRect().size() * UnitsPerPixel(*sprite);
    RectTransform& rt = rectTransform();
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

void Image::OnPopulateMesh(UiMesh& mesh, Color c) const {
    Rect r = rectTransform().rect();
    const Texture* tex = mainTexture();
    // Without a usable texture the rectangle is filled with the plain colour, which also keeps the
    // divisions by texture size below from meeting zero.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) {
        mesh.AddRect(r.position(), {r.xMax(), r.yMax()}, {0, 0}, {1, 1}, c);
        return;
    }
    Rect src = sprite->textureRect();
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Texture coordinates of the sprite's edges (v = 0 is the texture's top row).
    float u0 = src.x / tw, u1 = src.xMax() / tw;
    // Rectangles grow upwards but texture rows count downwards, so the bottom edge takes the
    // larger v.
    float vTop = src.y / th, vBottom = src.yMax() / th;

    if (type == Type::Sliced) {
        const auto& b = sprite->border;
        float k = UnitsPerPixel(*sprite);
        float left = b.left * k, right = b.right * k, bottom = b.bottom * k, top = b.top * k;
        // Borders larger than the rectangle shrink together, as the middle cannot go negative.
        if (left + right > r.width && left + right > 0) {
            // Both borders keep their proportion: 40 and 80 in a width of 60 are halved to 20 and
            // 40, leaving no middle.
            float f = r.width / (left + right);
            left *= f;
            right *= f;
        }
        if (bottom + top > r.height && bottom + top > 0) {
            float f = r.height / (bottom + top);
            bottom *= f;
            top *= f;
        }
        const float xs[4] = {r.x, r.x + left, r.xMax() - right, r.xMax()};
        const float ys[4] = {r.y, r.y + bottom, r.yMax() - top, r.yMax()};
        // Texture cuts use the borders in sprite pixels, not the scaled or shrunk sizes, so a
        // squeezed corner still shows its whole picture.
        const float us[4] = {u0, (src.x + b.left) / tw, (src.xMax() - b.right) / tw, u1};
        const float vs[4] = {vBottom, (src.yMax() - b.bottom) / th, (src.y + b.top) / th, vTop};
        for (int yi = 0; yi < 3; ++yi)
            for (int xi = 0; xi < 3; ++xi) {
                // Strips without area are left out, such as the middle when the borders fill the
                // rectangle.
                if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
                mesh.AddRect({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]},
                             {us[xi + 1], vs[yi + 1]}, c);
            }
        // A sliced image ends here, so preserveAspect has no effect on it.
        return;
    }

    // All four sizes must be positive, because the ratios divide by them.
    if (preserveAspect && src.width > 0 && src.height > 0 && r.width > 0 && r.height > 0) {
        float spriteRatio = src.width / src.height;
        float rectRatio = r.width / r.height;
        // The pivot decides how the spare room is split. A square sprite in a 200 by 100 rectangle
        // becomes 100 wide, and pivot 0.5 moves it right by 50, while pivot 0 leaves it at the
        // left edge.
        Vec2 pivot = rectTransform().pivot();
        if (spriteRatio > rectRatio) {
            float h = r.width / spriteRatio;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            float w = r.height * spriteRatio;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }
    mesh.AddRect(r.position(), {r.xMax(), r.yMax()}, {u0, vBottom}, {u1, vTop}, c);
}

}  // namespace engine
