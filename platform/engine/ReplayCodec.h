// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Replay.h"

namespace engine {

// The replay file: compact and checked. A magic word and a format number; the header in
// variable-length integers; frame deltas as runs of equal values, each run's value coded as the
// difference of its float bits from the last run's (a paced window repeats one delta for
// thousands of frames); inputs as frame differences; a CRC-32 of everything before it.
// A file is untrusted: every count and value is bounded and a damaged or foreign file is refused
// with a reason a player can read.
class ReplayCodec {
public:
    static constexpr char MAGIC[4] = {'P', 'W', 'R', 'P'};
    static constexpr uint8_t FORMAT = 1;
    // Bounds of a file we agree to read (and write).
    static constexpr uint32_t MAX_FRAMES = 1u << 21;  // about 2.4 hours at 240 frames a second
    static constexpr uint32_t MAX_INPUTS = 1u << 16;
    static constexpr uint32_t MAX_CARRIED = 16;
    static constexpr size_t MAX_BYTES = 1u << 20;
    static constexpr float MIN_DELTA = 1.0f / 1000.0f;
    static constexpr float MAX_DELTA = 1.0f / 10.0f;
    static constexpr int MIN_SIDE = 16, MAX_SIDE = 16384;

    static std::vector<uint8_t> Encode(const Replay& replay);
    // Nothing, with the reason in `error`, for anything but a whole, undamaged replay within bounds.
    static std::optional<Replay> Decode(std::string_view bytes, std::string* error = nullptr);
    static std::optional<Replay> Decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
        return Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    }

    // Whether a replay is within the bounds Decode checks (a recorder asks before it writes).
    static bool Valid(const Replay& replay, std::string* error = nullptr);

    // The simulation identity as 32 hex digits, and back.
    static std::string Hex(const std::array<uint8_t, 16>& id);
    static std::optional<std::array<uint8_t, 16>> FromHex(std::string_view hex);
};

}  // namespace engine
