// SPDX-License-Identifier: MIT
// plonkwich-server: the room service of the online versus mode.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/server/RoomServer.h"
#include "platform/net/server/ServerCommandLine.h"

namespace {
std::atomic<bool> gStop{false};
void OnSignal(int) {
    gStop = true;
}
}  // namespace

int main(int argc, char** argv) {
    const auto parsed = net::ServerCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "plonkwich-server: %s\n%s", parsed.error.c_str(),
                     net::ServerCommandLine::Help().c_str());
        return 2;
    }
    if (parsed.showHelp) {
        std::fputs(net::ServerCommandLine::Help().c_str(), stdout);
        return 0;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    net::RoomServer server(parsed.settings);
    std::string error;
    if (!server.Start(&error)) {
        engine::Log::Error("server: " + error);
        return 1;
    }
    server.Run(gStop);
    server.Stop();
    return 0;
}
