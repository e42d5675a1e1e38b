// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/games/HttpFrontSettings.h"
#include "platform/services/games/HttpServerRequest.h"
#include "platform/services/games/HttpServerResponse.h"

namespace services {

// An event-driven HTTP/1.1 server (Boost.Beast over Asio, HTTPS through OpenSSL): one network
// thread reads and writes every connection, so an idle or slow client costs a little memory and
// no thread; whole requests go to a bounded pool of handler threads, so slow handler work (a
// synced SQLite commit) never stalls reading. Every limit is in HttpFrontSettings. A client over
// a connection limit is told 429 or 503 with Retry-After (plain HTTP) or closed (HTTPS, before
// any handshake); one too slow for a deadline is closed.
class HttpFront {
public:
    using Handler = std::function<void(const HttpServerRequest&, HttpServerResponse&)>;
    // Runs on the network thread before a request is queued; true when it wrote the answer itself
    // (a cheap refusal, such as a rate limit), which then costs no handler thread.
    using Screen = std::function<bool(const HttpServerRequest&, HttpServerResponse&)>;

    struct Counters {
        std::uint64_t accepted = 0;
        std::uint64_t open = 0;
        std::uint64_t refusedForAddress = 0;  // over maxConnectionsPerAddress
        std::uint64_t refusedForTotal = 0;    // over maxConnections
        std::uint64_t refusedForQueue = 0;    // 503: the handler queue was full
        std::uint64_t closedIdle = 0;
        std::uint64_t closedSlow = 0;  // head, body, handshake or answer past its deadline
        std::uint64_t requests = 0;
    };

    HttpFront();
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds, loads the certificate if any, and starts the threads. False (with `error`) on failure.
    bool Start(const HttpFrontSettings& settings, Handler handler, Screen screen, std::string* error = nullptr);
    // Closes every connection; waits for handlers already running, drops queued ones.
    void Stop();
    bool running() const;
    std::uint16_t port() const;
    bool tls() const;
    // Reads the certificate and key files again; new connections use them, open ones keep theirs.
    // On failure the old ones stay and `error` says why.
    bool ReloadCertificate(std::string* error = nullptr);
    Counters counters() const;

    struct Impl;  // the network side, in HttpFront.cpp only

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace services
