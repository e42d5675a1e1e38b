// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Sprite.h"

// What the toothpick takes from the skin it is dressed in. The skin catalogue fills it from its
// definitions; an empty entry keeps the template's own look.
struct ToothpickSkin {
    // Picture of the toothpick; none keeps the template's.
    std::shared_ptr<engine::Sprite> SpriteRendererOverride;
    // Cloned onto the toothpick when set (a little flag of the skin's own, a sparkle...).
    engine::Ref<engine::SceneObject> ExtraPrefab;
};
