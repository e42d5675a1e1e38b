// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/PointerEventData.h"

namespace engine {

// Implemented by components that want pointer down events on their object (or on an element
// below it that catches the pointer and has no handler of its own).
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

}  // namespace engine
