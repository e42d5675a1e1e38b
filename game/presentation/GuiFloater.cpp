// SPDX-License-Identifier: MIT
#include "game/presentation/GuiFloater.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/CosmeticRandom.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"

namespace {

engine::Vec2 InsideUnitCircle() {
    // Uniform over the disc's area, not bunched at its centre.
    float angle = engine::CosmeticRandom::Range(0.0f, 2 * engine::math::PI);
    float radius = std::sqrt(engine::CosmeticRandom::value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace

void GuiFloater::Awake() {
    engine::Vec3 local = transform().localPosition();
    _defaultPos = {local.x, local.y};
    // Three or four points, each count as likely: a new draw before every point.
    _positions.clear();
    while (static_cast<int>(_positions.size()) < engine::CosmeticRandom::Range(3, 5))
        _positions.push_back(_defaultPos + InsideUnitCircle() * _strength);
}

void GuiFloater::Start() {
    if (_positions.empty()) return;
    _currentTarget = _positions[static_cast<size_t>(_index)];
    Drift();
}

void GuiFloater::Drift() {
    // The resting position is already in every point; it is added once more here, so the drift
    // is about the resting position only for an element resting at its parent's origin.
    _calculatedPosition = _defaultPos + _currentTarget;
    engine::Vec3 world = transform().position();
    float distance = engine::Vec2::Distance({world.x, world.y}, _calculatedPosition);
    float t = std::clamp((distance - 0.5f) / (10.0f - 0.5f), 0.0f, 1.0f);
    _calculatedSpeed = _speed / 5 + (_speed - _speed / 5) * t;
    engine::Tweens::LocalMove(transform(), {_calculatedPosition.x, _calculatedPosition.y, 0}, _calculatedSpeed)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([this] {
            _index = (_index + 1) % static_cast<int>(_positions.size());
            _currentTarget = _positions[static_cast<size_t>(_index)];
            Drift();
        });
}
