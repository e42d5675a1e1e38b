// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "game/presentation/Theme.h"
#include "platform/engine/Math.h"

// The colours of one theme, indexed by ThemeColor. `Theme` says which theme the set was made
// for; the manager picks sets by their place in its list, not by this field.
struct ThemeColorSet {
    ::Theme Theme = ::Theme::Light;
    std::vector<engine::Color> Colors;
};
