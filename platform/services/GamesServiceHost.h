// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/CurlHttpClient.h"
#include "platform/services/HttpGamesService.h"
#include "platform/services/games/GamesServer.h"

namespace services {

// Decides which games service the game talks to and owns the client. With `--server HOST:PORT`
// or PLONKWICH_SERVER, it is that server's (plonkwich-server serves it over TCP on the port number
// its room service uses over UDP). Otherwise the game runs the service in its own process on a
// free loopback port, over a database in the data directory, so a fresh install signs in with no
// set-up; two copies of the game on one machine share the database file, which SQLite allows.
class GamesServiceHost {
public:
    static constexpr const char* DATABASE_FILE = "games.sqlite";

    GamesServiceHost();
    ~GamesServiceHost();
    GamesServiceHost(const GamesServiceHost&) = delete;
    GamesServiceHost& operator=(const GamesServiceHost&) = delete;

    static constexpr const char* GAMES_URL_VARIABLE = "PLONKWICH_GAMES_URL";

    // `serverFlag`: the value of --server (HOST:PORT for plain HTTP, https://HOST:PORT for HTTPS),
    // if given; `gamesUrl`: of --games-url, a whole base URL that overrides it (a reverse proxy's,
    // say), else PLONKWICH_GAMES_URL. False (with `error`) when the address is not understood, or
    // is plain HTTP to another machine, which would carry the device secret in the clear; every
    // sign-in then fails.
    bool Configure(const std::optional<std::string>& serverFlag, std::string* error = nullptr,
                   const std::optional<std::string>& gamesUrl = std::nullopt);
    // Starts the embedded service if that is the plan, then the client. The device account and the
    // embedded database live in `dataDir`. Registers the client as GamesService::Current.
    void Start(const std::filesystem::path& dataDir, std::function<std::string()> nickname);
    // Once a frame on the main thread: moves transfers on and delivers answers. Never blocks.
    void Poll();
    // On the way out: lets requests still in flight (the last game's reports) finish, for at most
    // `limit`, polling as frames would; `alsoBusy` (polled by the caller's own step, e.g. the
    // analytics queue) keeps it waiting too. Returns whether nothing was left.
    bool Drain(std::chrono::milliseconds limit, const std::function<bool()>& alsoBusy = {});

    GamesService& service() { return *service_; }
    HttpClient& http() { return *http_; }
    // Where the service answers, e.g. "http://127.0.0.1:39741"; empty when none could start.
    const std::string& baseUrl() const { return baseUrl_; }
    bool embedded() const { return embedded_.running(); }

    static GamesServiceHost* Current() { return current_; }

private:
    std::unique_ptr<CurlHttpClient> http_ = std::make_unique<CurlHttpClient>();
    GamesServer embedded_;
    std::unique_ptr<HttpGamesService> service_;
    std::string baseUrl_;
    bool useEmbedded_ = true;
    static inline GamesServiceHost* current_ = nullptr;
};

}  // namespace services
