// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace SharedLibrary {

// The numbers are written into the save file and sent over the wire: never renumber.
enum class SkinType : std::int32_t {
    Default = 0,
    Rotten = 1,
    Glitch = 2,
    Drawn = 3,
    Metal = 4,
    Candy = 5,
};

// Every value in enum order, for code that walks all skins.
inline constexpr std::array<SkinType, 6> ALL_SKIN_TYPES = {
    SkinType::Default, SkinType::Rotten, SkinType::Glitch, SkinType::Drawn, SkinType::Metal, SkinType::Candy,
};

}  // namespace SharedLibrary
