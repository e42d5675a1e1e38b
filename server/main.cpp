// SPDX-License-Identifier: MIT
// plonkwich-server: the room service of the online versus mode, and the games service beside it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/server/RoomServer.h"
#include "platform/net/server/ServerCommandLine.h"
#include "platform/services/games/GamesCommandLine.h"
#include "platform/services/games/GamesServer.h"

namespace {
std::atomic<bool> gStop{false};
std::atomic<bool> gHangUp{false};
void OnSignal(int) {
    gStop = true;
}
void OnHangUp(int) {
    gHangUp = true;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto games = services::GamesCommandLine::Extract(args);
    const auto parsed = net::ServerCommandLine::Parse(args);
    const std::string help = net::ServerCommandLine::Help() + services::GamesCommandLine::Help();
    if (!parsed.error.empty() || !games.error.empty()) {
        const std::string& error = !games.error.empty() ? games.error : parsed.error;
        std::fprintf(stderr, "plonkwich-server: %s\n%s", error.c_str(), help.c_str());
        return 2;
    }
    if (parsed.showHelp) {
        std::fputs(help.c_str(), stdout);
        return 0;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // SIGHUP re-reads the HTTPS certificate, so a renewed one is served without a restart.
    struct sigaction hangUp {};
    hangUp.sa_handler = OnHangUp;
    sigemptyset(&hangUp.sa_mask);
    sigaction(SIGHUP, &hangUp, nullptr);

    net::RoomServer server(parsed.settings);
    std::string error;
    if (!server.Start(&error)) {
        engine::Log::Error("server: " + error);
        return 1;
    }
    services::GamesServer gamesServer;
    if (games.enabled) {
        // The room port's number, so one HOST:PORT names both; any free one when that was asked.
        if (!games.portGiven) games.settings.port = parsed.settings.port == 0 ? 0 : server.port();
        if (!games.bindGiven) games.settings.bindAddress = parsed.settings.bindAddress;
        // Servers that share a lobby share the games service's store too.
        if (parsed.settings.redis) {
            games.settings.redisHost = parsed.settings.redis->host;
            games.settings.redisPort = parsed.settings.redis->port;
        }
        std::error_code ignored;
        std::filesystem::create_directories(games.settings.database.parent_path(), ignored);
        if (!gamesServer.Start(games.settings, &error)) {
            engine::Log::Error("server: " + error);
            server.Stop();
            return 1;
        }
        engine::Log::Info("server: games service on " + games.settings.bindAddress + ":" +
                          std::to_string(gamesServer.port()) +
                          (games.settings.tlsCertificate.empty() ? " (TCP)" : " (TCP, HTTPS)") + ", store " +
                          (parsed.settings.redis ? "Redis at " + parsed.settings.redis->ToString()
                                                 : games.settings.database.string()));
    }
    std::thread reloader([&gamesServer] {
        while (!gStop) {
            if (gHangUp.exchange(false)) {
                std::string why;
                if (!gamesServer.running() || !gamesServer.tls()) continue;
                if (gamesServer.ReloadCertificate(&why))
                    engine::Log::Info("server: certificate re-read");
                else
                    engine::Log::Error("server: " + why + " (still serving the old certificate)");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    server.Run(gStop);
    gStop = true;
    reloader.join();
    gamesServer.Stop();
    server.Stop();
    return 0;
}
