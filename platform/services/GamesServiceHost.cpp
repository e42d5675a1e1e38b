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
    current_ = this;
}

GamesServiceHost::~GamesServiceHost() {
    if (GamesService::Current() == service_.get()) GamesService::SetCurrent(nullptr);
    service_.reset();  // cancels its transfers before the server goes
    http_.reset();     // closes kept-alive connections, so the server's handlers end at once
    embedded_.Stop();
    if (current_ == this) current_ = nullptr;
}

bool GamesServiceHost::Configure(const std::optional<std::string>& serverFlag, std::string* error,
                                 const std::optional<std::string>& gamesUrl) {
    auto fromEnv = [](const char* name) -> std::optional<std::string> {
        if (const char* env = std::getenv(name); env && *env) return std::string(env);
        return std::nullopt;
    };
    const std::optional<std::string> url = gamesUrl ? gamesUrl : fromEnv(GAMES_URL_VARIABLE);
    const std::optional<std::string> server = serverFlag ? serverFlag : fromEnv(net::RoomService::ENVIRONMENT_VARIABLE);
    useEmbedded_ = !url && !server;
    baseUrl_.clear();
    if (useEmbedded_) return true;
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
    if (std::string refusal; !address->MaySendSecret(&refusal)) {
        if (error) *error = "games service: " + refusal;
        return false;
    }
    baseUrl_ = address->BaseUrl();
    return true;
}

void GamesServiceHost::Start(const std::filesystem::path& dataDir, std::function<std::string()> nickname) {
    if (useEmbedded_ && !embedded_.running()) {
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
        if (embedded_.Start(settings, &error)) {
            baseUrl_ = "http://127.0.0.1:" + std::to_string(embedded_.port());
            engine::Log::Info("games service: started in this process at " + baseUrl_);
        } else {
            engine::Log::Error("games service: " + error);
        }
    }
    HttpGamesService::Options options;
    options.baseUrl = baseUrl_;
    options.accountDir = dataDir;
    options.nickname = std::move(nickname);
    options.reportQueueFile = dataDir / HttpGamesService::REPORT_QUEUE_FILE;
    service_ = std::make_unique<HttpGamesService>(*http_, std::move(options));
    GamesService::SetCurrent(service_.get());
}

bool GamesServiceHost::Drain(std::chrono::milliseconds limit, const std::function<bool()>& alsoBusy) {
    const auto until = std::chrono::steady_clock::now() + limit;
    auto busy = [&] { return (service_ && service_->Pending() > 0) || (alsoBusy && alsoBusy()); };
    while (busy() && std::chrono::steady_clock::now() < until) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !busy();
}

void GamesServiceHost::Poll() {
    http_->Poll();
    if (service_) service_->Poll();
}

}  // namespace services
