// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One recorded game: what it needs to be played again exactly (the simulation that made it, the
// game's seed, the window size, what the game carried in, each frame's delta time as used and
// each input in its frame), and the result it claims. The input codes belong to the game; the
// engine only keeps them in order. ReplayCodec writes and reads the file.
struct Replay {
    // A small fixed set of words an input can carry (a swipe's pixels, a new window size).
    static constexpr int MAX_INPUT_ARGS = 2;
    struct Input {
        uint32_t frame = 0;  // index into deltas: the frame it arrived in
        uint8_t code = 0;    // 1..31, the game's
        uint8_t argCount = 0;
        std::array<int32_t, MAX_INPUT_ARGS> args{};
        bool operator==(const Input&) const = default;
    };

    uint32_t release = 0;                  // the build's release number
    std::array<uint8_t, 16> simulation{};  // identity of the simulation's code and content
    uint32_t seed = 0;                     // the round's random generator, seeded at the start
    uint16_t width = 0, height = 0;        // window size in pixels at the start
    // What the game carried in from before it (the key counter, the tutorial flag...): the game's
    // own numbers, in its own order.
    std::vector<int32_t> carried;
    std::vector<float> deltas;  // seconds, one per frame
    std::vector<Input> inputs;  // in frame order
    // The result the game claims (the verifier checks it by playing).
    int32_t score = 0;
    int32_t burgerHeight = 0;
    bool continued = false;

    bool operator==(const Replay&) const = default;
};

}  // namespace engine
