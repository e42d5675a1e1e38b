// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/render/Rect.h"

namespace engine {

// Where the keyboard and controller focus goes among the controls of a screen, given their
// rectangles in screen pixels (y up). Pure functions of the rectangles, so the order is the same
// whatever the controls are.
class FocusOrder {
public:
    enum class Move { Up, Down, Left, Right, Next, Previous };

    // The control a move from `from` lands on, or `from` when there is none that way (the arrows
    // stop at the edge; Next and Previous go round in reading order). `from` out of range gives
    // the first control (Default).
    static int Pick(const std::vector<Rect>& rects, int from, Move move);
    // Indices in reading order: rows from the top, each from the left. Controls whose middles lie
    // within half a height of each other share a row.
    static std::vector<int> ReadingOrder(const std::vector<Rect>& rects);
    // The control a screen's focus starts on: the largest (a screen's main button is its
    // biggest), the first in reading order among equals (within a tenth). -1 when there is none.
    static int Default(const std::vector<Rect>& rects);
};

}  // namespace engine
