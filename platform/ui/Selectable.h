// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/CanvasGroupChain.h"
#include "platform/ui/ColorBlock.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"

namespace engine {

class Graphic;

// Base of the controls (button, toggle, input field): the interactable flag and the colour
// transition of its target graphic between normal, highlighted, pressed and disabled.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    // Takes the keyboard and controller focus (FocusNavigator). Off for a control whose own
    // keys do its job, so the keys that press the focus stay free for the game.
    bool navigable = true;
    // The way back out of its screen (BACK, DONE): Escape and a controller's B press it while it
    // is in the focus set, the ring shown or not.
    bool backControl = false;
    // The graphic tinted by state; by default the first graphic on the control's own object.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    Selectable() = default;
    Selectable(const Selectable&) = default;

    // Takes input: enabled and active, its own flag on, and every canvas group above allows it.
    bool IsInteractable() const;
    State currentState() const;
    // The keyboard and controller focus is on it and shown: it looks as if the pointer were over it.
    bool hasNavigationFocus() const { return navigationFocus_; }
    void SetNavigationFocus(bool on) { navigationFocus_ = on; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

protected:
    bool isPointerDown() const { return pointerDown_; }

private:
    Color TargetTint() const;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
    bool navigationFocus_ = false;
    Color fromTint_{1, 1, 1, 1};
    Color toTint_{1, 1, 1, 1};
    float fadeElapsed_ = 0;
    bool tintInitialised_ = false;
    // Asked every frame for the tint; kept, not searched for each time.
    mutable CanvasGroupChain groups_;
    // A search for a target graphic found none at this component version.
    bool noGraphicSeen_ = false;
    uint64_t noGraphicVersion_ = 0;
};

}  // namespace engine
