// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {

class CanvasGroup;
class RectTransform;

// What one element looks like in one animator state. Unset values are left alone.
struct AnimatorTarget {
    Ref<RectTransform> rect{};
    std::optional<Vec2> anchoredPosition{};
    std::optional<Vec2> sizeDelta{};
    std::optional<Vec3> scale{};
    std::optional<float> rotation{};  // local, degrees

    Ref<CanvasGroup> group{};
    std::optional<float> alpha{};
    // Switched when the state is entered (at the start of the transition into it).
    std::optional<bool> interactable{};
    std::optional<bool> blocksRaycasts{};
};

}  // namespace engine
