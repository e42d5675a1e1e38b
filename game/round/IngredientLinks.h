// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "game/round/IngredientSkin.h"
#include "game/shared/IngredientType.h"

namespace engine {
class Material;
}

// The calls an ingredient makes into other parts of the game: the skin catalogue, the skin
// effects and the score display. Each part fills its entries when it is put in the scene; an
// empty entry means that part is not in this build and the ingredient keeps its template's look
// (or shows nothing) instead.
struct IngredientLinks {
    // The skin equipped on an ingredient type.
    std::function<IngredientSkin(SharedLibrary::IngredientType)> GetSelectedSkin;
    // New random glitch values on a material.
    std::function<void(engine::Material&)> ExecuteGlitchChange;
    // "LUCKY!" over the stack, for a landing that only just made it.
    std::function<void()> ShowLuckyText;
};
