// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"

// One course as the content file describes it.
struct CourseRecipe {
    std::string name;
    bool loop = false;
    float baseOffset = 0;
    float speed = 0;  // world units per physics step, on top of the ingredient's own
    std::vector<engine::Vec3> points;
};
