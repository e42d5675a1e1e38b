// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace services {

// What the games service listens on, keeps and bounds. `plonkwich-server --help` lists the
// command-line names of these.
struct GamesServerSettings {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;  // TCP; 0 picks a free one
    std::filesystem::path database;  // the SQLite file; its folder must exist
    std::filesystem::path catalogue;
    // A Redis shared by every server of the service; port 0: the SQLite file above.
    std::string redisHost = "127.0.0.1";
    std::uint16_t redisPort = 0;  // content/games_service.json; empty: the default file

    int sessionSeconds = 3600;         // a session token's lifetime
    std::size_t maxSessions = 200'000;
    double requestsPerSecond = 10;     // per client address, sustained
    double requestBurst = 40;
    std::size_t maxBodyBytes = 64 * 1024;
    std::size_t maxEventsPerBatch = 200;
    std::size_t maxEventBytes = 4096;  // one analytics event, as JSON
    int threads = 4;                   // request handler threads
    std::size_t maxQueuedRequests = 1024;  // read requests waiting for a handler; more are told 503

    // Connections (see HttpFrontSettings for what each bounds).
    int headSeconds = 5;   // a request's head, from its first byte
    int bodySeconds = 10;  // its body, from the same first byte
    int idleSeconds = 10;  // a connection with no request under way
    int writeSeconds = 10; // an answer the client does not take
    std::size_t maxConnectionsPerAddress = 16;
    std::size_t maxConnections = 20'000;
    // HTTPS when set; re-read by GamesServer::ReloadCertificate.
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsKey;
    // Reverse proxies whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;

    // Scores go on a board only once a verifier has played their game's replay to them.
    bool verifyScores = true;
    std::string verifierProgram;       // the game's binary, run as `PROGRAM --verify`; empty: none
    int verifierWorkers = 2;           // processes, each verifying one replay at a time
    int verifierCpuSeconds = 600;      // CPU a worker may use in its life (RLIMIT_CPU), then it is replaced
    int verifierMemoryMb = 1024;       // address space of a worker (RLIMIT_AS)
    double verifierWallSeconds = 20;   // one replay's verification, or its worker is killed
    int verifierJobsPerWorker = 2000;  // replays a worker verifies before it is replaced
    std::size_t maxReplayBytes = 32 * 1024;  // a report's replay, before its base64 (a long game is a few KiB)

    // What the version endpoint announces as the newest build.
    std::int64_t newestVersion = BuildVersion();

    static constexpr std::int64_t MAX_SCORE = 1'000'000'000;
    static constexpr std::size_t MAX_NAME_BYTES = 32;

    // This build's version when it is a whole number, else 0 (which no client takes as newer).
    static std::int64_t BuildVersion() {
        std::int64_t v = 0;
        const std::string text = PLONKWICH_VERSION;
        for (char c : text) {
            if (c < '0' || c > '9' || v > 100'000'000) return 0;
            v = v * 10 + (c - '0');
        }
        return v;
    }
};

}  // namespace services
