// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/PointerEventData.h"

namespace engine {

// Implemented by components that want pointer up events on their object (or on an element
// below it that catches the pointer and has no handler of its own).
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

}  // namespace engine
