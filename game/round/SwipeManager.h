// SPDX-License-Identifier: MIT
#pragma once

#include "game/round/SwipeData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// Turns a drag of the primary pointer into a stream of vertical swipes, one each time the pointer
// has moved more than the threshold from the last anchor. A tap is not a swipe.
//
// A controller's right stick, and Page Up / Page Down, drag too, as a finger held on the screen
// would: a held drag in the lower half (the own half of the split screen), or in the upper half
// while the left shoulder button or Shift is held. It moves at the stick's push, up to
// HELD_DRAG_SCREENS screen heights a second, and makes the same swipes.
class SwipeManager : public engine::Behaviour<SwipeManager> {
public:
    static inline engine::Event<SwipeData> OnVerticalSwipe = [] {
        engine::Event<SwipeData> e;
        e.Subscribe([](SwipeData) {}).Release();  // never without a subscriber
        return e;
    }();

    // A held drag began at a screen point, or ended: the split screen's halves tell by it
    // whose view the stick moves.
    static inline engine::Event<engine::Vec2> OnHeldDragBegan = [] {
        engine::Event<engine::Vec2> e;
        e.Subscribe([](engine::Vec2) {}).Release();
        return e;
    }();
    static inline engine::Event<> OnHeldDragEnded = [] {
        engine::Event<> e;
        e.Subscribe([] {}).Release();
        return e;
    }();
    static constexpr float HELD_DRAG_SCREENS = 1.0f;
    // A stick pushed less than this is at rest.
    static constexpr float STICK_DEAD_ZONE = 0.25f;

    bool _detectSwipeOnlyAfterRelease = false;
    float _minDistanceForSwipe = 20;

    void Update() override;
    bool heldDragging() const { return _heldDragging; }

private:
    void HeldDrag();
    void DetectSwipe();
    float VerticalMovementDistance() const;
    float HorizontalMovementDistance() const;

    engine::Vec2 _mousePos;
    engine::Vec2 _fingerDownPosition;
    engine::Vec2 _fingerUpPosition;
    bool _swiping = false;
    bool _heldDragging = false;
    engine::Vec2 _heldPosition;
    engine::Vec2 _heldAnchor;
    bool _heldUpperHalf = false;
};
