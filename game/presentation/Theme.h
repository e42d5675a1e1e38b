// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The two colour themes; the number is what the settings store keeps under "Theme".
enum class Theme : std::int32_t {
    Light = 0,
    Dark = 1,
};
