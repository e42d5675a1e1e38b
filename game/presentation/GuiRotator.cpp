// SPDX-License-Identifier: MIT
#include "game/presentation/GuiRotator.h"

#include "platform/engine/CosmeticRandom.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"

void GuiRotator::Start() {
    float target = transform().rotation() + engine::CosmeticRandom::Range(-_maxSwing, _maxSwing);
    engine::Tweens::Rotate(transform(), target, _speed)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}
