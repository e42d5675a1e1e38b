// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

// The blot a link leaves where it first lands: it spreads out, fades and removes itself, so
// splats never pile up across games.
class SplatMark : public engine::Behaviour<SplatMark> {
public:
    // Scene-configured.
    engine::Ref<engine::SpriteRenderer> _sprite;
    float _lifetime = 0.6f;    // seconds of game time
    float _startScale = 0.4f;  // of the template's scale
    float _endScale = 1.4f;

    void Awake() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

    float age() const { return _age; }

private:
    engine::Vec3 _baseScale{1, 1, 1};
    float _baseAlpha = 1;
    float _age = 0;
};
