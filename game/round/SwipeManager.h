// SPDX-License-Identifier: MIT
#pragma once

#include "game/round/SwipeData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// Turns a drag of the primary pointer into a stream of vertical swipes, one each time the pointer
// has moved more than the threshold from the last anchor. A tap is not a swipe.
class SwipeManager : public engine::Behaviour<SwipeManager> {
public:
    static inline engine::Event<SwipeData> OnVerticalSwipe = [] {
        engine::Event<SwipeData> e;
        e.Subscribe([](SwipeData) {});  // never without a subscriber
        return e;
    }();

    bool _detectSwipeOnlyAfterRelease = false;
    float _minDistanceForSwipe = 20;

    void Update() override;

private:
    void DetectSwipe();
    float VerticalMovementDistance() const;
    float HorizontalMovementDistance() const;

    engine::Vec2 _mousePos;
    engine::Vec2 _fingerDownPosition;
    engine::Vec2 _fingerUpPosition;
    bool _swiping = false;
};
