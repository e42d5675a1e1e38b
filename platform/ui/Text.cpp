// SPDX-License-Identifier: MIT
#include "platform/ui/Text.h"

#include "platform/ui/RectTransform.h"

namespace engine {

float Text::preferredWidth() const {
    return 0;
}
float Text::preferredHeight() const {
    return 0;
}

const Texture* Text::mainTexture() const {
    return nullptr;
}

void Text::OnPopulateMesh(UiMesh&, Color) const {}

}  // namespace engine
