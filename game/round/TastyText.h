// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {
class Text;
}

// A word that floats up from the top of the stack and fades: the first word of a score level
// reached, or "LUCKY!" for a landing that only just made it. Removes itself when its rise ends.
class TastyText : public engine::Behaviour<TastyText> {
public:
    // How far the word rises, in world units.
    static constexpr float RISE = 3.0f;
    // The text has faded out by this share of the rise.
    static constexpr float FADE_SHARE = 0.8f;

    // Scene-configured.
    engine::Ref<engine::Text> _text;  // on a world-space canvas
    float _animationSpeed = 1.2f;     // seconds of the rise
    engine::Color _darkTheme{1, 1, 1, 1};
    engine::Color _lightTheme{0, 0, 0, 1};

    void Init(const std::string& text);

    void RemapReferences(const engine::CloneMap& map) override;
};
