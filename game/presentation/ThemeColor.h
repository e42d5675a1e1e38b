// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// A colour's place within a theme's colour set.
enum class ThemeColor : std::int32_t {
    Main = 0,        // text and strokes
    Secondary = 1,   // accents
    Background = 2,  // behind the world
    Overlay = 3,     // cards and panels over it
};
