// SPDX-License-Identifier: MIT
#include "platform/services/GamesServiceHost.h"

#include "platform/services/games/ReplayVerifier.h"

#include <cstdlib>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/services/GamesAddress.h"
#include "platform/net/RoomService.h"
#include "platform/net/ServerAddress.h"

namespace services {

GamesServiceHost::GamesServiceHost() {
    _current = this;
}

GamesServiceHost::~GamesServiceHost() {
    if (GamesService::Current() == _service.get()) GamesService::SetCurrent(nullptr);
    _service.reset();  // cancels its transfers before the server goes
    _http.reset();     // closes kept-alive connections, so the server's handlers end at once
    _embedded.Stop();
    if (_current == this) _current = nullptr;
}

bool GamesServiceHost::Configure(const std::optional<std::string>& serverFlag, std::string* error,
                                 const std::optional<std::string>& gamesUrl) {
    auto fromEnv = [](const char* name) -> std::optional<std::string> {
        if (const char* env = std::getenv(name); env && *env) return std::string(env);
        return std::nullopt;
    };
    const std::optional<std::string> url = gamesUrl ? gamesUrl : fromEnv(kGamesUrlVariable);
    const std::optional<std::string> server = serverFlag ? serverFlag : fromEnv(net::RoomService::kEnvironmentVariable);
    _useEmbedded = !url && !server;
    _baseUrl.clear();
    if (_useEmbedded) return true;
    std::optional<GamesAddress> address;
    if (url) {
        address = GamesAddress::Parse(*url);
        if (!address) {
            if (error) *error = "the games service address must be http(s)://HOST[:PORT][/PATH], not \"" + *url + "\"";
            return false;
        }
    } else {
        auto parsed = net::ServerAddress::Parse(*server);
        if (!parsed) {
            if (error) *error = "the server address must be HOST:PORT or https://HOST:PORT, not \"" + *server + "\"";
            return false;
        }
        address = GamesAddress{server->rfind("https://", 0) == 0, parsed->host, parsed->port, ""};
    }
    if (auto refusal = address->CleartextRefusal()) {
        if (error) *error = "games service: " + *refusal;
        return false;
    }
    _baseUrl = address->BaseUrl();
    return true;
}

void GamesServiceHost::Start(const std::filesystem::path& dataDir, std::function<std::string()> nickname) {
    if (_useEmbedded && !_embedded.running()) {
        GamesServerSettings settings;
        settings.database = dataDir / DATABASE_FILE;
        // The game holds a few connections at once (sign-in, reports, analytics, the version check),
        // and each kept-alive one holds a thread of the server a while.
        settings.threads = 4;
        settings.newestVersion = GamesServerSettings::BuildVersion();
        // Scores are verified here as on any server: by this game's own binary, one worker.
        settings.verifierProgram = ReplayVerifier::FindProgram();
        settings.verifierWorkers = 1;
        std::string error;
        if (_embedded.Start(settings, &error)) {
            _baseUrl = "http://127.0.0.1:" + std::to_string(_embedded.port());
            engine::Log::Info("games service: started in this process at " + _baseUrl);
        } else {
            engine::Log::Error("games service: " + error);
        }
    }
    HttpGamesService::Options options;
    options.baseUrl = _baseUrl;
    options.accountDir = dataDir;
    options.nickname = std::move(nickname);
    options.reportQueueFile = dataDir / HttpGamesService::REPORT_QUEUE_FILE;
    _service = std::make_unique<HttpGamesService>(*_http, std::move(options));
    GamesService::SetCurrent(_service.get());
}

bool GamesServiceHost::Drain(std::chrono::milliseconds limit, const std::function<bool()>& alsoBusy) {
    const auto until = std::chrono::steady_clock::now() + limit;
    auto busy = [&] { return (_service && _service->Pending() > 0) || (alsoBusy && alsoBusy()); };
    while (busy() && std::chrono::steady_clock::now() < until) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !busy();
}

void GamesServiceHost::Poll() {
    _http->Poll();
    if (_service) _service->Poll();
}

}  // namespace services
