// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "game/round/ToothpickSkin.h"
#include "game/shared/SkinType.h"

namespace engine {
class SceneObject;
}

// The calls the top bun makes into the skin catalogue and the skin effects. Each part fills its
// entries when it is put in the scene; an empty entry means that part is not in this build and
// the bun and its toothpick keep their templates' look.
struct TopBunLinks {
    // Starts the first skin effect found in the object's hierarchy (the object first) with a skin.
    std::function<void(engine::SceneObject& root, SharedLibrary::SkinType skin)> StartIngredientLogic;
    // The toothpick's look for the equipped toothpick skin.
    std::function<ToothpickSkin(SharedLibrary::SkinType skin)> GetToothpickSkin;
};
