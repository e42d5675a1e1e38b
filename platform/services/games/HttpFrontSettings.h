// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace services {

// What HttpFront listens on and how much one connection, one address and all of them may hold.
// Times are whole seconds; each is a flag of plonkwich-server (docs/games-service.md).
struct HttpFrontSettings {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;  // 0 picks a free one

    // A request's whole head must arrive within `headSeconds` of its first byte, its body within
    // `bodySeconds`, however slowly it trickles. A TLS handshake gets `headSeconds` from accept.
    int headSeconds = 5;
    int bodySeconds = 10;
    // A connection with no request under way (fresh, or kept alive after an answer) is closed after
    // this long.
    int idleSeconds = 10;
    // An answer that the client does not take within this long closes the connection.
    int writeSeconds = 10;
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxBodyBytes = 64 * 1024;

    std::size_t maxConnectionsPerAddress = 16;  // trusted proxies are exempt
    std::size_t maxConnections = 20'000;

    // Threads that run the handlers (the store's work), and how many read requests may wait for
    // one before new ones are told 503.
    int handlerThreads = 4;
    std::size_t maxQueuedRequests = 1024;

    // HTTPS when both are set (PEM files; the key unencrypted). Re-read by ReloadCertificate.
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsKey;

    // Peers whose X-Forwarded-For names the client (a reverse proxy on this host, say). Addresses
    // as written ("127.0.0.1", "::1"); nobody else's header is believed.
    std::vector<std::string> trustedProxies;

    bool tls() const { return !tlsCertificate.empty() || !tlsKey.empty(); }
};

}  // namespace services
