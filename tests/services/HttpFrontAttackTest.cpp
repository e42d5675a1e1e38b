// SPDX-License-Identifier: MIT
// The games service's HTTP front against the attacks a public server meets: a legitimate player
// is served while they run, and the limits close or refuse the attackers' connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "testsupport/TempDir.h"
#include "platform/services/games/GamesServer.h"
#include "server/games-attack/GamesProbe.h"
#include "server/games-attack/HttpAttack.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `done`, polling; the limit is only a backstop for a broken build.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// One request from `source` on a connection of its own; the answer's status, or 0 if none.
int StatusFrom(const std::string& source, std::uint16_t port, const std::string& request, std::string* answer = nullptr) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    to.sin_port = htons(port);
    timeval wait{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    int status = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char head[512] = {};
        if (recv(fd, head, sizeof head - 1, 0) > 12) status = std::atoi(head + 9);
        if (answer) *answer = head;
    }
    close(fd);
    return status;
}

class HttpFrontAttackTest : public ::testing::Test {
protected:
    TempDir dir;
    services::GamesServerSettings settings;
    services::GamesServer server;

    void SetUp() override {
        settings.database = dir.path() / "games.sqlite";
        settings.verifyScores = false;  // the probe's player reports bare scores: the front is what is tested
        // Short deadlines, so the attackers' connections end within the test.
        settings.headSeconds = 1;
        settings.bodySeconds = 2;
        settings.idleSeconds = 1;
        settings.maxConnectionsPerAddress = 8;
    }
    void Start() {
        std::string error;
        ASSERT_TRUE(server.Start(settings, &error)) << error;
    }
    attack::HttpAttackOptions Attack(const std::string& kind, int connections, int addresses) const {
        attack::HttpAttackOptions o;
        o.kind = kind;
        o.port = server.port();
        o.connections = connections;
        o.addresses = addresses;
        o.interval = 0.1;
        return o;
    }
};

TEST_F(HttpFrontAttackTest, APlayerIsServedWhileSlowAndIdleConnectionsAreHeldAndTheDeadlinesCloseThem) {
    struct Case {
        const char* kind;
        std::uint64_t services::HttpFront::Counters::*closedBy;
    };
    const Case cases[] = {
        {"slow-head", &services::HttpFront::Counters::closedSlow},
        {"slow-body", &services::HttpFront::Counters::closedSlow},
        {"idle", &services::HttpFront::Counters::closedIdle},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The last case's connections are given back first: their slots would crowd this one.
        ASSERT_TRUE(WaitFor([&] { return server.counters().open == 0; })) << server.counters().open;
        const auto before = server.counters();
        // 32 connections from 4 addresses: every address at its limit of 8, and more than the
        // four handler threads.
        attack::HttpAttack attack(Attack(c.kind, 32, 4));
        attack.Start();
        ASSERT_TRUE(WaitFor([&] { return attack.counts().connected >= 32; }));
        // Within the per-address limit, nothing was refused. (Later, a connection that reconnects
        // the moment it is closed may meet its old slot not yet given back, and be told 429.)
        EXPECT_EQ(attack.counts().refused, 0u);

        attack::GamesProbe player("127.0.0.1", server.port());
        std::string error;
        EXPECT_TRUE(player.Round(&error, 10)) << error;
        // Served while the attack held its connections (they reconnect as soon as they are closed).
        EXPECT_GT(server.counters().open, 16u);

        // Every one of the first 32 ends at its deadline: the server's own count, since the
        // attacker's count of closes also holds those refusals.
        EXPECT_TRUE(WaitFor([&] { return server.counters().*c.closedBy - before.*c.closedBy >= 32; }))
            << server.counters().*c.closedBy - before.*c.closedBy;
        attack.Stop();
    }
}

TEST_F(HttpFrontAttackTest, GreedyKeptAliveClientsAreHeldToTheirRateAndDoNotCrowdOutAPlayer) {
    settings.requestsPerSecond = 5;
    settings.requestBurst = 10;
    Start();
    attack::HttpAttack greedy(Attack("greedy", 8, 8));  // eight machines, one connection each
    greedy.Start();
    // Each spends its burst and is told 429.
    ASSERT_TRUE(WaitFor([&] { return greedy.counts().refused >= 8 && greedy.counts().answered >= 8 * 10; }));
    const auto before = greedy.counts();

    attack::GamesProbe player("127.0.0.1", server.port());
    const auto start = Clock::now();
    for (int round = 0; round < 3; ++round) {
        std::string error;
        EXPECT_TRUE(player.Round(&error, 10)) << error;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto after = greedy.counts();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    greedy.Stop();
    // Meanwhile each was answered at its rate, and, told to slow down, not read again for a
    // second: asking again at once bought nothing but a wait.
    const double allowed = 8 * (5 * seconds + 1) + 8 * (seconds + 1);
    EXPECT_LE(static_cast<double>((after.answered - before.answered) + (after.refused - before.refused)), allowed);
    EXPECT_EQ(after.closedByServer, 0u);
}

TEST_F(HttpFrontAttackTest, ConnectionsOverTheLimitsAreRefusedWithRetryAfter) {
    settings.idleSeconds = 30;  // the held connections stay for the whole test
    settings.maxConnections = 20;
    Start();
    // One address opening 12: the first 8 are held, the other 4 told 429.
    attack::HttpAttack one(Attack("idle", 12, 1));
    one.Start();
    ASSERT_TRUE(WaitFor([&] { return server.counters().refusedForAddress >= 4 && one.counts().refused >= 4; }));
    EXPECT_EQ(server.counters().open, 8u);
    // Another address is not held back by the first one's limit.
    EXPECT_EQ(StatusFrom("127.0.0.9", server.port(), "GET /v1/version HTTP/1.1\r\nHost: x\r\n\r\n"), 200);

    // Filling the service: 8 + 12 = 20 held; the next connection, from anywhere, is told 503.
    auto o = Attack("idle", 12, 2);
    o.addressBlock = 3;
    attack::HttpAttack fill(o);
    fill.Start();
    ASSERT_TRUE(WaitFor([&] { return server.counters().open >= 20; }));
    std::string answer;
    EXPECT_EQ(StatusFrom("127.0.0.9", server.port(), "GET /v1/version HTTP/1.1\r\nHost: x\r\n\r\n", &answer), 503);
    EXPECT_NE(answer.find("Retry-After: 1\r\n"), std::string::npos) << answer;
    EXPECT_GE(server.counters().refusedForTotal, 1u);
    one.Stop();
    fill.Stop();
    // Once they go, the service takes new connections again.
    ASSERT_TRUE(WaitFor([&] { return server.counters().open == 0; }));
    EXPECT_EQ(StatusFrom("127.0.0.9", server.port(), "GET /v1/version HTTP/1.1\r\nHost: x\r\n\r\n"), 200);
}

TEST_F(HttpFrontAttackTest, ForwardedForIsBelievedOnlyFromATrustedProxy) {
    settings.requestsPerSecond = 0.01;
    settings.requestBurst = 2;
    settings.trustedProxies = {"127.0.0.2"};
    Start();
    auto from = [&](const std::string& source, const std::string& player) {
        return StatusFrom(source, server.port(),
                          "GET /v1/version HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 198.51.100.1, " + player + "\r\n\r\n");
    };
    // Behind the proxy, each player has a rate of their own; the rightmost address is the one the
    // proxy saw, so what a player writes before it changes nothing.
    EXPECT_EQ(from("127.0.0.2", "203.0.113.1"), 200);
    EXPECT_EQ(from("127.0.0.2", "203.0.113.1"), 200);
    EXPECT_EQ(from("127.0.0.2", "203.0.113.1"), 429);
    EXPECT_EQ(from("127.0.0.2", "203.0.113.2"), 200);
    // Anyone else's header is their own say-so: their own address counts.
    EXPECT_EQ(from("127.0.0.3", "203.0.113.3"), 200);
    EXPECT_EQ(from("127.0.0.3", "203.0.113.4"), 200);
    EXPECT_EQ(from("127.0.0.3", "203.0.113.5"), 429);
    // A proxy's header that is no address falls back to the proxy's own.
    EXPECT_EQ(from("127.0.0.2", "not-an-address"), 200);
}

TEST_F(HttpFrontAttackTest, ABodyPastItsLimitOrItsDeadlineIsRefusedOrClosed) {
    Start();
    const std::string head = "POST /v1/signin HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    // Announced longer than the limit: 413 before any of it is read.
    EXPECT_EQ(StatusFrom("127.0.0.4", server.port(), head + "Content-Length: 1000000\r\n\r\n{}"), 413);
    // A head that never ends is dropped at the head limit with 431.
    EXPECT_EQ(StatusFrom("127.0.0.4", server.port(), head + "X-Long: " + std::string(20000, 'a')), 431);
    // A PUT with a body announced and never sent holds nothing past its deadline: closed, no answer.
    const auto start = Clock::now();
    EXPECT_EQ(StatusFrom("127.0.0.4", server.port(), "PUT /v1/signin HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n"),
              0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));  // it was the body deadline, not a refusal
    // (The server counts the close once its read has ended, a moment after the client sees it.)
    EXPECT_TRUE(WaitFor([&] { return server.counters().closedSlow >= 1; }));
}

}  // namespace
