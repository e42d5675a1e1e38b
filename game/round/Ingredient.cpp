// SPDX-License-Identifier: MIT
#include "game/round/Ingredient.h"

#include "game/round/Course.h"
#include "game/round/GameManager.h"

using engine::Vec3;

void Ingredient::FixedUpdate() {
    if (!GameManager::Instance || GameManager::Instance->State != GameState::PlayerTurn) return;
    // A distance per step, whatever the step's duration.
    float maxStep = ::Course::CurrentSpeedModifier + BASE_STEP;
    Vec3 position = transform().position();
    Vec3 toTarget = CurrentCourseTarget - position;
    float distance = toTarget.Length();
    Vec3 next = distance <= maxStep || distance == 0 ? CurrentCourseTarget
                                                     : position + toTarget * (maxStep / distance);
    transform().SetPosition(next);
    if (Vec3::Distance(next, CurrentCourseTarget) < ARRIVED) {
        if (Course) CurrentCourseTarget = Course->GetPosition(CourseIndex);
        ++CourseIndex;
    }
}
