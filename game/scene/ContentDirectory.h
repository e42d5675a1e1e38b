// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

// Where the game's data (sound recipes, courses, art) lives: $PLONKWICH_CONTENT_DIR if set,
// else the content/ folder of the source tree the program was built from.
class ContentDirectory {
public:
    static std::filesystem::path Path();
};
