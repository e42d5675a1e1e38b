// SPDX-License-Identifier: MIT
#include "platform/ui/RawImage.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
// A window wider than this many repeats is drawn as this many, so a runaway offset or size
// cannot build an enormous mesh.
constexpr int MAX_TILES_PER_AXIS = 32;

// Splits [a, b) of texture space at whole repeats: each piece lies inside one copy.
std::vector<std::pair<float, float>> Pieces(float a, float b) {
    std::vector<std::pair<float, float>> out;
    if (!(b > a) || !std::isfinite(a) || !std::isfinite(b)) return out;
    float t = a;
    while (t < b && static_cast<int>(out.size()) < MAX_TILES_PER_AXIS) {
        float next = std::min(b, std::floor(t) + 1);
        out.emplace_back(t, next);
        t = next;
    }
    return out;
}
}  // namespace

void RawImage::SetNativeSize() {
    if (!texture) return;
    RectTransform& rt = rectTransform();
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, texture->width() * std::fabs(uvRect.width));
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, texture->height() * std::fabs(uvRect.height));
}

void RawImage::OnPopulateMesh(UiMesh& mesh, Color c) const {
    Rect r = rectTransform().rect();
    // uvRect counts y up from the texture's bottom edge; drawing wants v down from the top.
    if (uvRect.width <= 0 || uvRect.height <= 0) return;
    auto xs = Pieces(uvRect.x, uvRect.xMax());
    auto ys = Pieces(uvRect.y, uvRect.yMax());
    for (auto [ya, yb] : ys)
        for (auto [xa, xb] : xs) {
            Vec2 min{r.x + (xa - uvRect.x) / uvRect.width * r.width,
                     r.y + (ya - uvRect.y) / uvRect.height * r.height};
            Vec2 max{r.x + (xb - uvRect.x) / uvRect.width * r.width,
                     r.y + (yb - uvRect.y) / uvRect.height * r.height};
            float tile = std::floor(xa), row = std::floor(ya);
            Vec2 uvMin{xa - tile, 1 - (ya - row)};
            Vec2 uvMax{xb - tile, 1 - (yb - row)};
            mesh.AddRect(min, max, uvMin, uvMax, c);
        }
}

}  // namespace engine
