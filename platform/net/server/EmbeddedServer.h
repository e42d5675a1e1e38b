// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/net/server/RoomServer.h"

namespace net {

// The room server running on a thread of the game's own process, for play with no set-up.
class EmbeddedServer {
public:
    EmbeddedServer() = default;
    ~EmbeddedServer() { Stop(); }
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // False (with `error`) if the port is taken or cannot be bound.
    bool Start(ServerSettings settings, std::string* error = nullptr);
    void Stop();
    bool running() const { return server_ != nullptr; }
    std::uint16_t port() const { return server_ ? server_->port() : 0; }

private:
    std::unique_ptr<RoomServer> server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace net
