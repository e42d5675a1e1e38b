// SPDX-License-Identifier: MIT
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"

namespace engine {

const Texture* Image::mainTexture() const {
    return nullptr;
}

void Image::SetNativeSize() {}

void Image::OnPopulateMesh(UiMesh& mesh, Color c) const {
    Rect r = rectTransform().rect();
    mesh.AddRect(r.position(), {r.xMax(), r.yMax()}, {0, 0}, {1, 1}, c);
}

}  // namespace engine
