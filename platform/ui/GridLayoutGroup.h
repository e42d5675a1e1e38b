// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"
#include "platform/ui/LayoutGroup.h"

namespace engine {

// Children in cells of one size, filling rows left to right from the top. The number of
// columns is fixed, or (0) as many as fit the width.
class GridLayoutGroup : public Behaviour<GridLayoutGroup, LayoutGroup> {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 0;

    void Arrange() override;
    // Columns used for the current width.
    int ColumnCount() const;
};

}  // namespace engine
