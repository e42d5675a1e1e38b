// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace attack {

// What one HttpAttack does to a games service. Every attacker connection comes from its own
// loopback source address in turn (127.B.x.y), so per-address limits meet many "machines".
struct HttpAttackOptions {
    std::string kind;  // slow-head, slow-body, idle or greedy
    std::string host = "127.0.0.1";
    std::uint16_t port = 39741;
    int connections = 100;
    int addresses = 1;         // source addresses, 127.B.0.1 on
    int addressBlock = 2;      // B
    double interval = 1.0;     // slow-head, slow-body: seconds between the bytes they trickle
    double rate = -1;          // greedy: requests a second per connection; negative: as fast as answered
    bool reconnect = true;     // a connection the server closes is opened again
};

// Many connections that each hold the service's attention as cheaply as they can:
//  slow-head  a request head sent one byte at a time, never finished;
//  slow-body  a whole head announcing a body that then trickles one byte at a time;
//  idle       connected, sending nothing;
//  greedy     kept alive, each sending its next request the moment the last is answered.
// Runs on a thread of its own between Start and Stop.
class HttpAttack {
public:
    struct Counts {
        std::uint64_t connected = 0;       // connections the server took
        std::uint64_t closedByServer = 0;  // ... and then ended
        std::uint64_t refused = 0;         // answers 429 or 503 (a limit)
        std::uint64_t answered = 0;        // other answers (greedy)
        std::uint64_t failedConnects = 0;
        std::uint64_t open = 0;            // connections open now
    };

    explicit HttpAttack(HttpAttackOptions options);
    ~HttpAttack();
    HttpAttack(const HttpAttack&) = delete;
    HttpAttack& operator=(const HttpAttack&) = delete;

    static bool KnownKind(const std::string& kind);
    static const char* Kinds() { return "slow-head, slow-body, idle or greedy"; }

    void Start();
    void Stop();
    Counts counts() const;
    std::string Summary() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace attack
