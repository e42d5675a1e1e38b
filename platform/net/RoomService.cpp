// SPDX-License-Identifier: MIT
#include "platform/net/RoomService.h"

#include <cstdlib>

#include "platform/engine/Log.h"

namespace net {

RoomService* RoomService::current_ = nullptr;

RoomService::RoomService() {
    current_ = this;
}

RoomService::~RoomService() {
    client_.Disconnect();
    embedded_.Stop();
    if (current_ == this) current_ = nullptr;
}

bool RoomService::Configure(const std::optional<std::string>& serverFlag, std::string* error) {
    std::optional<std::string> text = serverFlag;
    if (!text)
        if (const char* env = std::getenv(ENVIRONMENT_VARIABLE); env && *env) text = env;
    if (!text) {
        useEmbedded_ = true;
        address_ = {"127.0.0.1", DEFAULT_SERVER_PORT};
        return true;
    }
    auto parsed = ServerAddress::Parse(*text);
    if (!parsed) {
        if (error) *error = "the server address must be HOST:PORT, not \"" + *text + "\"";
        return false;
    }
    useEmbedded_ = false;
    address_ = *parsed;
    return true;
}

void RoomService::StartEmbeddedIfNeeded() {
    if (!useEmbedded_ || triedEmbedded_) return;
    triedEmbedded_ = true;
    ServerSettings settings;
    settings.port = address_.port;
    settings.statusIntervalMs = 0;
    settings.logConnections = false;
    // Only this machine's players reach it (it listens on loopback): one may sit in the versus
    // menu as long as they like.
    settings.lobbyTimeoutMs = 0;
    std::string error;
    if (embedded_.Start(settings, &error))
        engine::Log::Info("network: room server started in this process on port " +
                          std::to_string(address_.port));
    else
        engine::Log::Info("network: another room server already serves port " +
                          std::to_string(address_.port) + " here; using it");
}

void RoomService::Connect() {
    StartEmbeddedIfNeeded();
    client_.Connect(address_);
}

}  // namespace net
