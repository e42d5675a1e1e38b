// SPDX-License-Identifier: MIT
#include "platform/ui/RawImage.h"

#include "platform/ui/RectTransform.h"

namespace engine {

void RawImage::SetNativeSize() {}

void RawImage::OnPopulateMesh(UiMesh& mesh, Color c) const {
    Rect r = rectTransform().rect();
    mesh.AddRect(r.position(), {r.xMax(), r.yMax()}, uvRect.position(), {uvRect.xMax(), uvRect.yMax()}, c);
}

}  // namespace engine
