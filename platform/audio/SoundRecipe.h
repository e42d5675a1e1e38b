// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// How to make one sound from oscillators and noise. Recipes are written in content/sounds/ and
// read by SoundRecipeParser; SoundSynthesizer turns them into clips. Times are in seconds,
// frequencies in hertz, gains are linear factors.
struct SoundRecipe {
    enum class Wave { Sine, Square, Triangle, Saw, Noise };
    enum class NoiseColor { White, Pink, Brown, Crackle };
    enum class FilterType { None, LowPass, HighPass, BandPass };

    // A value that moves from `start` to `end` over `time` seconds (the whole part when time is
    // negative) and then holds; exponential moves suit frequencies.
    struct Ramp {
        double start = 0.0;
        double end = 0.0;
        double time = -1.0;
        bool exponential = false;
    };

    // Attack to full level, decay to the sustain level, hold, release to silence at the end.
    // `curve` bends decay and release: 1 is a straight line, larger falls away faster.
    struct Envelope {
        double attack = 0.005;
        double decay = 0.0;
        double sustain = 1.0;
        double release = 0.02;
        double curve = 2.0;
    };

    struct Filter {
        FilterType type = FilterType::None;
        Ramp cutoff{1000.0, 1000.0, -1.0, true};
        double q = 0.707;
    };

    // One note of a melodic layer: its own envelope run, at `freq`, gliding to `glideTo` if set.
    struct Note {
        double at = 0.0;
        double length = 0.1;
        double freq = 440.0;
        double glideTo = 0.0;
        double gain = 1.0;
    };

    struct Layer {
        Wave wave = Wave::Sine;
        NoiseColor noise = NoiseColor::White;
        Ramp freq{440.0, 440.0, -1.0, true};
        double duty = 0.5;             // square waves
        double crackleDensity = 80.0;  // crackle noise: pops per second
        double vibratoRate = 0.0;
        double vibratoDepth = 0.0;  // semitones
        double fmRatio = 0.0;       // 0: no frequency modulation
        Ramp fmIndex{0.0, 0.0, -1.0, false};
        double tremoloRate = 0.0;
        double tremoloDepth = 0.0;  // 0..1
        double start = 0.0;
        double length = -1.0;  // to the end of the sound
        double gain = 1.0;
        double drive = 0.0;  // soft saturation, 0 for none
        Envelope envelope;
        Filter filter;
        std::vector<Note> notes;  // empty: the layer is one voice at `freq`
        std::uint64_t seed = 0;   // 0: derived from the sound's name and the layer's place
    };

    struct Echo {
        double delay = 0.0;  // 0: no echo
        double feedback = 0.0;
        double mix = 0.0;
    };

    std::string name;
    double length = 0.5;
    int sampleRate = 44100;
    double peak = 0.9;  // the finished sound is scaled so its loudest sample reaches this
    bool loop = false;  // the end runs seamlessly into the start
    Echo echo;
    int crushBits = 0;       // 0: no bit reduction
    double crushRate = 0.0;  // 0: no sample-rate reduction
    std::vector<Layer> layers;
};

}  // namespace audio
