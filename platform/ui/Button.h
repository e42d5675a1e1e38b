// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

// A control that runs onClick when pressed and released on it while it is interactable.
// Code may press it directly with onClick.Invoke() (the back key opening the options does).
class Button : public Behaviour<Button, Selectable>, public IPointerClickHandler {
public:
    UiEvent<> onClick;
    // Raised on the press itself, before any release.
    UiEvent<> onPointerDown;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
};

}  // namespace engine
