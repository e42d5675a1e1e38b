// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace engine {

// Children one under another, top to bottom in child order, each at its own size.
class VerticalLayoutGroup : public Behaviour<VerticalLayoutGroup, LayoutGroup> {
public:
    float spacing = 0;
    void Arrange() override;
};

}  // namespace engine
