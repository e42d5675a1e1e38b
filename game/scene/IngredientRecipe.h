// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "game/shared/IngredientType.h"
#include "platform/engine/Math.h"

// One stackable ingredient as the content file describes it: a chain of `links` equal links
// spanning `length`, `thickness` across, and how its joints give.
struct IngredientRecipe {
    SharedLibrary::IngredientType type = SharedLibrary::IngredientType::Cheese;
    std::string name;
    int links = 6;
    float length = 3;
    float thickness = 0.35f;
    engine::Color color{1, 1, 1, 1};
    engine::Color splatColor{1, 1, 1, 0.8f};
    // Per link.
    float density = 1;
    float friction = 0.6f;
    float bounciness = 0;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    // Joints: each bends at most `bendLimit` degrees either way (0: no limit), with
    // `jointFriction` holding it back; a `springFrequency` above 0 makes it spring back to
    // straight instead (limits and friction then do not apply).
    float bendLimit = 20;
    float jointFriction = 0;
    float springFrequency = 0;
    float springDamping = 0.7f;
};
