// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "game/shared/SkinType.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"

// What a soft-body ingredient takes from the skin it is drawn with. The skin catalogue fills it
// from its definitions; an empty entry keeps the template's own look.
struct IngredientSkin {
    SharedLibrary::SkinType SkinType = SharedLibrary::SkinType::Default;
    // Material of the body line; none keeps the template's material.
    std::shared_ptr<engine::Material> LineRendererOverride;
    // Splat mark left where a link first lands, instead of the link's own.
    engine::Ref<engine::SceneObject> SplatOverride;
    // When not empty, the splat sound is one of these instead of the shared splat sequence.
    std::vector<audio::AudioClipPtr> SplatClipOverride;
};
