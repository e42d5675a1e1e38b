// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

namespace net {

// Counters readable from any thread (the status line, tests, the load tool's server side).
struct ServerStats {
    std::atomic<std::int64_t> clients{0};
    std::atomic<std::int64_t> rooms{0};
    std::atomic<std::int64_t> playersInRooms{0};
    std::atomic<std::int64_t> messagesIn{0};
    std::atomic<std::int64_t> messagesOut{0};
    std::atomic<std::int64_t> dropped{0};  // malformed, oversized, over the rate, or forged
    std::atomic<std::int64_t> refused{0};  // well-formed but not allowed
    std::atomic<std::int64_t> disconnectedForAbuse{0};
    std::atomic<std::int64_t> disconnectedBehind{0};      // over the bound of what may wait for them
    std::atomic<std::int64_t> disconnectedIdle{0};        // too long in the lobby
    std::atomic<std::int64_t> refusedConnections{0};      // server full, or too many from one address
    std::atomic<std::int64_t> droppedConnectRequests{0};  // over one address's rate of new connections
    std::atomic<std::int64_t> queuedBytes{0};             // waiting in clients' backlogs now
    std::atomic<std::int64_t> waitingBytes{0};            // incoming, held by ENet (sampled)
    std::atomic<std::int64_t> redirected{0};              // joiners sent to another server of the lobby
    std::atomic<std::int64_t> reservedJoins{0};  // joiners that arrived with another server's reservation
    std::atomic<std::int64_t> lobbyCommands{0};  // sent to the shared lobby's Redis
};

}  // namespace net
