// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace SharedLibrary {

// The numbers are written into the save file and sent over the wire: never renumber.
enum class IngredientType : std::int32_t {
    Beetroot = 0,
    Cheese = 1,
    Lettuce = 2,
    Meat = 3,
    Pickle = 4,
    Tomato = 5,
    TopBun = 6,
    BottomBun = 7,
    Toothpick = 8,
};

// Every value in enum order, for code that walks all ingredients.
inline constexpr std::array<IngredientType, 9> ALL_INGREDIENT_TYPES = {
    IngredientType::Beetroot, IngredientType::Cheese,    IngredientType::Lettuce,
    IngredientType::Meat,     IngredientType::Pickle,    IngredientType::Tomato,
    IngredientType::TopBun,   IngredientType::BottomBun, IngredientType::Toothpick,
};

}  // namespace SharedLibrary
