// SPDX-License-Identifier: MIT
#pragma once

#include "game/shared/IngredientType.h"
#include "game/shared/SkinType.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subscriptions.h"

namespace engine {
class Image;
}

// The picture of one ingredient on the customisation menu's main stage, in the skin it wears.
class SelectedMenuIngredient : public engine::Behaviour<SelectedMenuIngredient> {
public:
    // Scene-configured.
    SharedLibrary::IngredientType _type = SharedLibrary::IngredientType::Beetroot;
    engine::Ref<engine::Image> _image;  // on this object

    void SetCorrectSkin();
    void PreviewMenuIngredientOnOnNewIngredientSkinSelected(SharedLibrary::IngredientType type,
                                                            SharedLibrary::SkinType skin);

    SharedLibrary::SkinType skin() const { return _skin; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    SharedLibrary::SkinType _skin = SharedLibrary::SkinType::Default;
    engine::Subscriptions _subscriptions;  // while enabled
};
