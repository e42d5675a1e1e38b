// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/IMeshModifier.h"

namespace engine {

// Draws a copy of its object's graphic behind it, moved by effectDistance (canvas units) and
// filled with effectColor. Enabled and disabled like any component (the dark theme does).
class Shadow : public Behaviour<Shadow>, public IMeshModifier {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
    // The copy's alpha is also multiplied by the graphic's own (a faded text fades its shadow).
    bool useGraphicAlpha = true;

    void ModifyMesh(UiMesh& mesh) const override;
};

}  // namespace engine
