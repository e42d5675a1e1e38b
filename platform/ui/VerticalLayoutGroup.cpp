// SPDX-License-Identifier: MIT
#include "platform/ui/VerticalLayoutGroup.h"

namespace engine {

void VerticalLayoutGroup::Arrange() {
    ArrangeInLine(false, spacing);
}

}  // namespace engine
