// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace load {

// Reads another process's CPU time and memory from /proc (Linux only).
class ProcessProbe {
public:
    // The process that owns the UDP socket bound to `port` on this machine, if we may see it.
    static std::optional<int> FindByUdpPort(std::uint16_t port);
    // User plus system CPU seconds so far.
    static std::optional<double> CpuSeconds(int pid);
    // Resident memory in KiB.
    static std::optional<std::int64_t> ResidentKib(int pid);
};

}  // namespace load
