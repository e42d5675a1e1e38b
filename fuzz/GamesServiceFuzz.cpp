// SPDX-License-Identifier: MIT
// fuzz-links: platform_games_service PkgConfig::HTTPLIB
// Sends arbitrary bodies to the games service's endpoints, as a signed-in client and as a
// stranger. Whatever arrives, the server must answer (a 2xx or a 4xx, never a crash or a 5xx)
// and stay able to serve the next request.
#include <httplib.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/Log.h"
#include "platform/services/games/GamesServer.h"

namespace {

struct Service {
    services::GamesServer server;
    std::unique_ptr<httplib::Client> client;
    std::string player = "0123456789abcdef0123456789abcdef";
    std::string token;
    std::filesystem::path dir;

    ~Service() {
        client.reset();
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    Service() {
        engine::Log::SetInfoEnabled(false);
        char pattern[] = "/tmp/plonkwich-gamesfuzz-XXXXXX";
        if (!mkdtemp(pattern)) __builtin_trap();
        dir = pattern;
        services::GamesServerSettings settings;
        settings.database = dir / "games.sqlite";
        settings.requestsPerSecond = 1e9;
        settings.requestBurst = 1e9;
        std::string error;
        if (!server.Start(settings, &error)) __builtin_trap();
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        auto res = client->Post("/v1/signin",
                                nlohmann::json{{"player", player}, {"secret", std::string(64, 'a')}, {"name", "Fuzz"}}.dump(),
                                "application/json");
        if (!res || res->status != 200) __builtin_trap();
        token = nlohmann::json::parse(res->body)["token"];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Service service;
    if (size == 0) return 0;
    const std::string paths[] = {"/v1/signin", "/v1/players/" + service.player + "/achievements",
                                 "/v1/players/" + service.player + "/scores", "/v1/analytics"};
    const std::size_t which = data[0] % 4;
    const bool signedIn = (data[0] / 4) % 2 == 0;
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    httplib::Headers headers;
    if (signedIn) headers = {{"Authorization", "Bearer " + service.token}};
    auto res = service.client->Post(paths[which], headers, body, "application/json");
    if (!res) __builtin_trap();  // no answer at all
    if (res->status >= 500) __builtin_trap();
    // A new sign-in with the fuzzer's body may have ended the session: open it again.
    if (which == 0 && res->status == 200) {
        auto again = service.client->Post(
            "/v1/signin",
            nlohmann::json{{"player", service.player}, {"secret", std::string(64, 'a')}, {"name", "Fuzz"}}.dump(),
            "application/json");
        if (!again || again->status != 200) __builtin_trap();
        service.token = nlohmann::json::parse(again->body)["token"];
    }
    return 0;
}
