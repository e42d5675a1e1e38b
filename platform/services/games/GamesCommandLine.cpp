// SPDX-License-Identifier: MIT
#include "platform/services/games/GamesCommandLine.h"
#include "platform/services/games/ReplayVerifier.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/engine/ParseNumber.h"

namespace services {

namespace {

struct Flag {
    const char* name;
    const char* meta;  // null for a switch
    const char* help;
    std::function<bool(GamesCommandLine::Result&, const std::string&)> apply;
};

const std::vector<Flag>& Flags() {
    using R = GamesCommandLine::Result;
    static const std::vector<Flag> flags = {
        {"--games-port", "P", "TCP port of the games service (default: the --port number, a free one with --port 0)",
         [](R& r, const std::string& v) { return r.portGiven = engine::ParseNumber<std::uint16_t>(v, r.settings.port, 0, 65535); }},
        {"--games-bind", "ADDRESS", "address of the games service (default: the --bind address)",
         [](R& r, const std::string& v) {
             r.settings.bindAddress = v;
             return r.bindGiven = !v.empty();
         }},
        {"--games-db", "FILE", "the games service's SQLite file (default ~/.local/share/plonkwich-server/games.sqlite)",
         [](R& r, const std::string& v) {
             r.settings.database = v;
             return !v.empty();
         }},
        {"--games-catalogue", "FILE", "achievements and leaderboards (default content/games_service.json)",
         [](R& r, const std::string& v) {
             r.settings.catalogue = v;
             return !v.empty();
         }},
        {"--newest-version", "N", "the version the version endpoint announces (default this build's)",
         [](R& r, const std::string& v) {
             return engine::ParseNumber<std::int64_t>(v, r.settings.newestVersion, 0, 2'147'483'647);
         }},
        {"--games-rate", "N", "games service requests per second one address may send, sustained (default 10)",
         [](R& r, const std::string& v) { return engine::ParseNumber<double>(v, r.settings.requestsPerSecond, 0.01, 1e6); }},
        {"--games-burst", "N", "games service requests one address may send at once (default 40)",
         [](R& r, const std::string& v) { return engine::ParseNumber<double>(v, r.settings.requestBurst, 1, 1e6); }},
        {"--session-seconds", "S", "lifetime of a games service session token (default 3600)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.sessionSeconds, 10, 30 * 86'400); }},
        {"--games-threads", "N", "request handler threads of the games service (default 4)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.threads, 1, 256); }},
        {"--games-queue", "N", "requests that may wait for a handler thread; more are told 503 (default 1024)",
         [](R& r, const std::string& v) { return engine::ParseNumber<std::size_t>(v, r.settings.maxQueuedRequests, 1, 1'000'000); }},
        {"--games-head-seconds", "S", "a request's head must arrive within S of its first byte (default 5)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.headSeconds, 1, 3600); }},
        {"--games-body-seconds", "S", "and its body within S of that first byte (default 10)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.bodySeconds, 1, 3600); }},
        {"--games-idle-seconds", "S", "a connection with no request under way is closed after S (default 10)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.idleSeconds, 1, 86'400); }},
        {"--games-write-seconds", "S", "an answer the client does not take within S closes it (default 10)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.writeSeconds, 1, 3600); }},
        {"--games-connections-per-address", "N", "connections one address may hold (default 16)",
         [](R& r, const std::string& v) {
             return engine::ParseNumber<std::size_t>(v, r.settings.maxConnectionsPerAddress, 1, 1'000'000);
         }},
        {"--games-connections", "N", "connections the games service holds in all (default 20000)",
         [](R& r, const std::string& v) { return engine::ParseNumber<std::size_t>(v, r.settings.maxConnections, 1, 10'000'000); }},
        {"--verifier", "FILE", "the game's binary that verifies score reports' replays (default: plonkwich "
                               "beside this program or in the build tree)",
         [](R& r, const std::string& v) {
             r.settings.verifierProgram = v;
             return !v.empty();
         }},
        {"--games-unverified-scores", nullptr, "rank scores as reported, without their replays (a private server or a "
                                          "test; never a public one)",
         [](R& r, const std::string&) {
             r.settings.verifyScores = false;
             return true;
         }},
        {"--verifier-workers", "N", "replay verifier processes (default 2)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.verifierWorkers, 1, 256); }},
        {"--verifier-cpu-seconds", "S", "CPU seconds a verifier process may use before it is replaced (default 600)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.verifierCpuSeconds, 1, 86'400); }},
        {"--verifier-memory-mb", "N", "address space of a verifier process, in MiB (default 1024)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.verifierMemoryMb, 64, 65'536); }},
        {"--verifier-wall-seconds", "S", "one replay's verification, or its process is killed (default 20)",
         [](R& r, const std::string& v) { return engine::ParseNumber<double>(v, r.settings.verifierWallSeconds, 0.1, 3600); }},
        {"--verifier-jobs", "N", "replays a verifier process plays before it is replaced (default 2000)",
         [](R& r, const std::string& v) { return engine::ParseNumber<int>(v, r.settings.verifierJobsPerWorker, 1, 10'000'000); }},
        {"--tls-cert", "FILE", "serve HTTPS with this PEM certificate chain (re-read on SIGHUP)",
         [](R& r, const std::string& v) {
             r.settings.tlsCertificate = v;
             return !v.empty();
         }},
        {"--tls-key", "FILE", "the certificate's PEM private key (re-read on SIGHUP)",
         [](R& r, const std::string& v) {
             r.settings.tlsKey = v;
             return !v.empty();
         }},
        {"--games-trusted-proxy", "ADDRESS", "believe X-Forwarded-For from this address (repeat or comma-separate)",
         [](R& r, const std::string& v) {
             std::size_t start = 0;
             while (start <= v.size()) {
                 auto comma = v.find(',', start);
                 std::string one = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                 if (one.empty()) return false;
                 r.settings.trustedProxies.push_back(one);
                 if (comma == std::string::npos) break;
                 start = comma + 1;
             }
             return true;
         }},
        {"--no-games", nullptr, "serve the room service only", [](R& r, const std::string&) {
             r.enabled = false;
             return true;
         }},
    };
    return flags;
}

}  // namespace

std::string GamesCommandLine::DefaultDatabase() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".local/share";
    else base = ".";
    return (base / "plonkwich-server" / "games.sqlite").string();
}

GamesCommandLine::Result GamesCommandLine::Extract(std::vector<std::string>& args) {
    Result r;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Flag* flag = nullptr;
        for (const auto& f : Flags())
            if (args[i] == f.name) flag = &f;
        if (!flag) {
            rest.push_back(args[i]);
            continue;
        }
        std::string value;
        if (flag->meta) {
            if (i + 1 >= args.size()) {
                r.error = args[i] + " needs a value";
                return r;
            }
            value = args[++i];
        }
        if (!flag->apply(r, value)) {
            r.error = "bad value for " + std::string(flag->name) + ": " + value;
            return r;
        }
    }
    args = std::move(rest);
    if (r.settings.tlsCertificate.empty() != r.settings.tlsKey.empty()) {
        r.error = "--tls-cert and --tls-key go together";
        return r;
    }
    if (r.settings.database.empty()) r.settings.database = DefaultDatabase();
    if (r.settings.verifierProgram.empty()) r.settings.verifierProgram = ReplayVerifier::FindProgram();
    return r;
}

std::string GamesCommandLine::Help() {
    std::string h = "\nGames service (sign-in, achievements, leaderboards, analytics, version), HTTP(S)/JSON:\n";
    for (const auto& f : Flags()) {
        std::string left = std::string("  ") + f.name + (f.meta ? std::string(" ") + f.meta : "");
        if (left.size() < 26) left.resize(26, ' ');
        else left += "\n" + std::string(26, ' ');
        h += left + " " + f.help + "\n";
    }
    return h;
}

}  // namespace services
