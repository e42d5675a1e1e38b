// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

// A tone of the given length; a low sample rate keeps test clips small.
inline audio::AudioClipPtr MakeClip(const std::string& name, double seconds, int rate = 1000) {
    std::vector<float> samples(static_cast<std::size_t>(std::llround(seconds * rate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(0.3f * static_cast<float>(i));
    return std::make_shared<audio::AudioClip>(name, rate, std::move(samples));
}

// A clock the test moves by hand.
struct ManualClock {
    double now = 0.0;
    auto Fn() {
        return [this] { return now; };
    }
};
