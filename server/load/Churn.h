// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/net/ServerAddress.h"

namespace load {

// Short-lived players beside the load rooms, as a live server always has: each connects, opens a
// room of its own, and goes again as soon as it is in. Connections coming and going make work
// for the server (and for ENet) that steady rooms never show.
class Churn {
public:
    // `ownAddresses`: each player sends from a loopback address of its own (127.2.x.y).
    Churn(net::ServerAddress server, double perSecond, bool ownAddresses = false);
    ~Churn();
    Churn(const Churn&) = delete;
    Churn& operator=(const Churn&) = delete;

    void Start();
    void Stop();
    // Players that connected, got into their room and left.
    std::int64_t completed() const { return completed_; }

private:
    void Run();

    net::ServerAddress server_;
    double perSecond_;
    bool ownAddresses_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> completed_{0};
    std::thread thread_;
};

}  // namespace load
