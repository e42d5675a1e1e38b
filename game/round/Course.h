// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

// One path above the stack that the current ingredient travels until the player taps: a closed
// loop, or a line walked back and forth, with its own speed.
class Course : public engine::Behaviour<Course> {
public:
    // Speed of the course that was offset last, in world units per physics step; the travelling
    // ingredient reads it.
    static inline float CurrentSpeedModifier = 0;

    // Scene-configured.
    bool _loop = false;
    float _baseCourseOffset = 0;
    std::vector<engine::Vec3> _positions;  // relative to the course origin
    float _speedModifier = 0;

    // The points of the current use, rebuilt by every SetOffset / SetMultiplayerOffset.
    std::vector<engine::Vec3> OffsetPositions;

    void Awake() override;

    void SetOffset(engine::Vec3 offset);
    // The path at half size around `offset`, for one half of the versus screen.
    void SetMultiplayerOffset(engine::Vec3 offset);
    int PositionCount() const { return static_cast<int>(OffsetPositions.size()); }
    // Where step `index` of the walk lies. A loop starts on its last point and goes round; a
    // back-and-forth course stands one extra step on each end before turning.
    engine::Vec3 GetPosition(int index) const;

    // iOS screens keep the path lower under their notch.
    static constexpr float IOS_OFFSET_CORRECTION = -1.5f;

private:
    // The point of step `index`, or -1 for a course without points.
    int PointIndex(int index) const;

    // The base offset is applied once per course; a copy carries the moved points (the versus
    // mode's half-size copies are not shifted a second time).
    bool _baseOffsetApplied = false;
};
