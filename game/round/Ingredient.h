// SPDX-License-Identifier: MIT
#pragma once

#include "game/round/IngredientBase.h"

// The single-player ingredient: it travels its course each physics step while the player aims.
class Ingredient : public engine::Behaviour<Ingredient, IngredientBase> {
public:
    // Distance added to the course's speed on every step.
    static constexpr float BASE_STEP = 0.05f;
    // Closer than this the root counts as on its target.
    static constexpr float ARRIVED = 0.00001f;

    void FixedUpdate() override;
};
