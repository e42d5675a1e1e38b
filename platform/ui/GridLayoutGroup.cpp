// SPDX-License-Identifier: MIT
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

int GridLayoutGroup::ColumnCount() const {
    if (columns > 0) return columns;
    auto* self = sceneObject().GetComponent<RectTransform>();
    // Guards the division below: cells with no positive step would fit without end.
    if (!self || cellSize.x + spacing.x <= 0) return 1;
    float availW = self->rect().width - padding.left - padding.right;
    // The last column needs no spacing after it, so one spacing is added to the width first. With
    // 320 available, cells of 100 and spacing 10, 330 / 110 gives 3 columns. A width too small for
    // one cell still gives 1.
    return std::max(1, static_cast<int>(std::floor((availW + spacing.x) / (cellSize.x + spacing.x))));
}

void GridLayoutGroup::Arrange() {
    auto* self = sceneObject().GetComponent<RectTransform>();
    if (!self) return;
    const auto& children = LayoutChildren();
    if (children.empty()) return;
    int cols = ColumnCount();
    int count = static_cast<int>(children.size());
    // Fewer children than columns are aligned as the narrower block they really fill.
    int usedCols = std::min(cols, count);
    // Division rounded up: 7 children in 3 columns take 9 / 3 = 3 rows.
    int rows = (count + cols - 1) / cols;
    Rect area = self->rect();
    float availW = area.width - padding.left - padding.right;
    float availH = area.height - padding.top - padding.bottom;
    float gridW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    float gridH = rows * cellSize.y + (rows - 1) * spacing.y;
    float x0 = padding.left + (availW - gridW) * AlignX();
    float y0 = padding.top + (availH - gridH) * AlignYFromTop();
    for (int i = 0; i < count; ++i) {
        int col = i % cols, row = i / cols;
        Place(*children[static_cast<size_t>(i)],
              {x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y)}, cellSize);
    }
}

}  // namespace engine
