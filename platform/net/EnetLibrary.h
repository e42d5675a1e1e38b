// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

struct _ENetAddress;

namespace net {

// ENet's process-wide set-up, done once however many clients and servers a process holds.
class EnetLibrary {
public:
    // Returns false (and logs) if ENet cannot start; callers then report the failure to the game.
    static bool Acquire();
    static std::string AddressToString(const _ENetAddress& address);
};

}  // namespace net
