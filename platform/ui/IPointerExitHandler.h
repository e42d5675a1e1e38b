// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/PointerEventData.h"

namespace engine {

// Implemented by components that want pointer exit events on their object (or on an element
// below it that catches the pointer and has no handler of its own).
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

}  // namespace engine
