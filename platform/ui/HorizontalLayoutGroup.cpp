// SPDX-License-Identifier: MIT
#include "platform/ui/HorizontalLayoutGroup.h"

namespace engine {

void HorizontalLayoutGroup::Arrange() {
    ArrangeInLine(true, spacing);
}

}  // namespace engine
