// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/ServerAddress.h"

namespace load {

// Runs N two-player rooms of real clients against one server and measures delivery and latency.
class RoomLoad {
public:
    struct Options {
        net::ServerAddress server{"127.0.0.1", 39741};
        // Servers of one lobby the clients are spread over (a room's host and guest on different
        // ones when there are several); empty: `server` alone.
        std::vector<net::ServerAddress> servers;
        int rooms = 10;
        double seconds = 10;
        int threads = 0;               // 0: chosen from the machine
        int matchTimeoutS = 60;        // connecting and matching all rooms
        std::optional<int> serverPid;  // found from the port when not given
        double churnPerSecond = 0;     // short-lived players connecting during the traffic
        bool sleep = false;            // threads sleep between events instead of polling
        // Each client sends from a loopback address of its own (127.1.x.y; churn 127.2.x.y), as
        // players on their own machines do, so the server's per-address limits see them apart.
        bool ownAddresses = true;
        // The lobby's Redis is stopped (SIGSTOP) for `stallSeconds`, after as long a stretch of
        // traffic, and resumed; the figures come for the stretch before, the stall and after.
        std::optional<int> stallRedisPid;
        std::optional<net::ServerAddress> lobbyRedis;  // watched after the resume
        double stallSeconds = 3;
    };
    // The loopback address of the n-th client of a block (1: load rooms, 2: churn).
    static std::string ClientAddress(int block, int n);
    struct Result {
        int rooms = 0, clients = 0, matchedRooms = 0, failedClients = 0;
        std::int64_t churned = 0;
        int servers = 1;
        int redirectedJoins = 0;  // joins that were sent on to another server of the lobby
        std::optional<double> otherServersCpu;  // cores used by the servers after the first
        int threads = 0;
        bool sleep = false;
        std::int64_t sent = 0, delivered = 0, lost = 0;
        std::int64_t reliableSent = 0, reliableDelivered = 0, streamsSent = 0, streamsDelivered = 0;
        double p50Ms = 0, p99Ms = 0, p50ReliableMs = 0, p99ReliableMs = 0, maxMs = 0;
        std::optional<double> serverCpu;  // cores used by the server during the traffic phase
        std::optional<std::int64_t> serverRssKib, serverKibPerRoom;
        std::optional<std::int64_t> serverPeakRssKib;  // sampled through the traffic
        struct Window {
            std::int64_t delivered = 0;
            double p50Ms = 0, p99Ms = 0, maxMs = 0;
        };
        struct Stall {
            double seconds = 0;
            Window before, during, after;  // by the messages' send times
            // From the resume until Redis listed every room of every server for good (the last
            // look that found one missing); null if it never did within the traffic.
            std::optional<double> relistedS;
        };
        std::optional<Stall> stall;
        std::string ToJson() const;
    };

    static Result Run(const Options& options);
};

}  // namespace load
