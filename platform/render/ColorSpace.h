// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

namespace engine {

// Conversions the shader effects need; channels are 0..1, hue in degrees 0..360.
struct ColorSpace {
    struct Hsv {
        float h = 0, s = 0, v = 0;
    };
    static Hsv RgbToHsv(Color c);
    static Color HsvToRgb(Hsv hsv, float alpha = 1);
    // Rotates the hue by `degrees`, keeping saturation, value and alpha.
    static Color ShiftHue(Color c, float degrees);
    // Component-wise product (tinting).
    static constexpr Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
};

}  // namespace engine
