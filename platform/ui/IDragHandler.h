// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/PointerEventData.h"

namespace engine {

// Implemented by components that follow a press as it moves. A drag begins once the pointer
// has moved past the event system's drag threshold from where it was pressed.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData& eventData) = 0;
    virtual void OnEndDrag(PointerEventData&) {}
};

}  // namespace engine
