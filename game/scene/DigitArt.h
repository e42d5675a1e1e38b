// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

namespace engine {
struct Sprite;
}

// The score's digit pictures: chunky cream numerals with a dark outline and a soft drop shadow,
// set in DejaVu Sans Bold, or drawn as rounded segments when the font is not installed. All
// ten share one cell size so the row keeps its rhythm.
class DigitArt {
public:
    static constexpr int CELL_WIDTH = 124;
    static constexpr int CELL_HEIGHT = 168;

    // The digits 0..9, drawn once per run.
    static const std::vector<std::shared_ptr<engine::Sprite>>& Digits();
    // Draws them anew; `useFont` false draws the segment numerals.
    static std::vector<std::shared_ptr<engine::Sprite>> Draw(bool useFont);
};
