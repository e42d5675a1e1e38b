// SPDX-License-Identifier: MIT
#include "game/scene/ContentDirectory.h"

#include <cstdlib>

#ifndef PLONKWICH_SOURCE_DIR
#define PLONKWICH_SOURCE_DIR "."
#endif

std::filesystem::path ContentDirectory::Path() {
    if (const char* env = std::getenv("PLONKWICH_CONTENT_DIR"); env && *env) return env;
    return std::filesystem::path(PLONKWICH_SOURCE_DIR) / "content";
}
