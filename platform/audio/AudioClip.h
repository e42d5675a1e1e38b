// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace audio {

// A mono sound held in memory as float samples in [-1, 1]. Clips are immutable once made and
// shared by pointer between sources, so one clip can play on many sources at once.
class AudioClip {
public:
    // Samples outside [-1, 1] are clamped; a non-positive sample rate becomes 44100.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    std::size_t sampleCount() const { return samples_.size(); }
    // Length in seconds at the clip's own pitch.
    double length() const;

    // Signed 16-bit copy of the samples, the format every backend accepts.
    std::vector<short> ToPcm16() const;

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
};

// Clips have no mutators, so sharing them without const is safe and lets game code hold them
// as plain shared pointers.
using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace audio
