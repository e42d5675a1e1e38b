// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace engine {

// Children side by side, left to right in child order, each at its own size.
class HorizontalLayoutGroup : public Behaviour<HorizontalLayoutGroup, LayoutGroup> {
public:
    float spacing = 0;
    void Arrange() override;
};

}  // namespace engine
