// SPDX-License-Identifier: MIT
#pragma once

#include "game/shared/IngredientType.h"
#include "game/shared/SkinType.h"

namespace Models {

// One (ingredient, skin) pair: an equipped skin, or one the player owns.
struct SelectedIngredient {
    SharedLibrary::IngredientType Type = SharedLibrary::IngredientType::Beetroot;
    SharedLibrary::SkinType Skin = SharedLibrary::SkinType::Default;

    bool operator==(const SelectedIngredient&) const = default;
};

}  // namespace Models
