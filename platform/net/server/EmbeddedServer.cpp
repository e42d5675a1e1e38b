// SPDX-License-Identifier: MIT
#include "platform/net/server/EmbeddedServer.h"

namespace net {

bool EmbeddedServer::Start(ServerSettings settings, std::string* error) {
    Stop();
    auto server = std::make_unique<RoomServer>(std::move(settings));
    if (!server->Start(error)) return false;
    server_ = std::move(server);
    stop_ = false;
    thread_ = std::thread([this] { server_->Run(stop_); });
    return true;
}

void EmbeddedServer::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (server_) server_->Stop();
    server_.reset();
}

}  // namespace net
