// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/PointerEventData.h"

namespace engine {

// Implemented by components that want pointer click events on their object (or on an element
// below it that catches the pointer and has no handler of its own).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine
