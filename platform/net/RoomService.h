// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/net/RoomClient.h"
#include "platform/net/ServerAddress.h"
#include "platform/net/server/EmbeddedServer.h"

namespace net {

// Decides where the game's room client connects and owns that client. With `--server HOST:PORT`
// or PLONKWICH_SERVER set, it is that server. Otherwise the game starts the room server in its own
// process on loopback at the default port; when a second instance on the same machine finds the
// port taken, it joins the first one's server, so two instances can play with no set-up.
class RoomService {
public:
    static constexpr const char* ENVIRONMENT_VARIABLE = "PLONKWICH_SERVER";

    RoomService();
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // `serverFlag`: the value of --server, if given. False (with `error`) when the configured
    // address is not HOST:PORT; the game then plays offline only.
    bool Configure(const std::optional<std::string>& serverFlag, std::string* error = nullptr);

    const ServerAddress& address() const { return address_; }
    bool embedded() const { return embedded_.running(); }
    RoomClient& client() { return client_; }
    // Connects to the configured address, starting the embedded server first if that is the plan.
    void Connect();

    // The service of the running game (set while one exists), for the versus mode and views.
    static RoomService* Current() { return current_; }

private:
    void StartEmbeddedIfNeeded();

    RoomClient client_;
    EmbeddedServer embedded_;
    ServerAddress address_{"127.0.0.1", DEFAULT_SERVER_PORT};
    bool useEmbedded_ = true;
    bool triedEmbedded_ = false;
    static RoomService* current_;
};

}  // namespace net
