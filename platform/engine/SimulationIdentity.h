// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace engine {

// Which simulation this build runs: a hash of the round's code, the engine under it, the content
// and the compiler's flags, taken when the program was built. Two builds of one release can play
// differently; a replay names the simulation that made it, and only that one verifies it.
class SimulationIdentity {
public:
    static const std::array<uint8_t, 16>& Id();
};

}  // namespace engine
