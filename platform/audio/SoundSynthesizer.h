// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundRecipe.h"

namespace audio {

// Turns a recipe into samples. Deterministic: the same recipe always gives the same samples
// (noise comes from a seeded generator of our own, not the standard library's distributions).
class SoundSynthesizer {
public:
    static AudioClipPtr Synthesize(const SoundRecipe& recipe);
    // The samples of Synthesize, before they are wrapped in a clip.
    static std::vector<float> Render(const SoundRecipe& recipe);
};

}  // namespace audio
