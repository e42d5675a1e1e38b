// SPDX-License-Identifier: MIT
// The lobby of one server process against a real Redis: what it leaves in Redis when Redis is
// stopped with its commands in the buffers.
#include <gtest/gtest.h>

#include <thread>

#include "platform/net/server/lobby/RedisLobby.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/RedisProcess.h"

namespace {

using nettest::PumpUntil;

const std::string kPrefix = "plonkwich:lobby-test:1:";

net::RedisLobby::Settings Settings(const nettest::RedisProcess& redis, const std::string& id) {
    net::RedisLobby::Settings s;
    s.redisHost = "127.0.0.1";
    s.redisPort = redis.port();
    s.serverId = id;
    s.prefix = kPrefix;
    // No heartbeat falls due during the test: the claim is the only command in flight.
    s.heartbeatMs = 20'000;
    s.heartbeatTtlMs = 60'000;
    s.reservationMs = 30'000;
    s.timeoutMs = 300;
    return s;
}

TEST(RedisLobby, AClaimLeftInAStoppedRedisReservesNothingWhenRedisResumes) {
    if (!nettest::RedisProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
    nettest::RedisProcess redis;
    ASSERT_TRUE(redis.ready);
    redis::RedisConnection ask({"127.0.0.1", redis.port(), "test"});
    auto reservations = [&] { return ask.Command({"ZCARD", kPrefix + "resv:127.0.0.1:1|waiting"}).integer; };

    net::RedisLobby host(Settings(redis, "127.0.0.1:1"));
    net::RedisLobby seeker(Settings(redis, "127.0.0.1:2"));
    ASSERT_TRUE(host.WaitRegistered(3000));
    ASSERT_TRUE(seeker.WaitRegistered(3000));
    // A search while nothing is open: the claim's script is loaded, and the next one is sent as is.
    auto claim = [&] {
        const std::uint64_t ticket = seeker.ClaimRandom(std::chrono::steady_clock::now());
        std::optional<net::RedisLobby::Claim::Outcome> outcome;
        PumpUntil(
            [&] {
                for (const auto& a : seeker.Poll(std::chrono::steady_clock::now()))
                    if (a.ticket == ticket) outcome = a.claim.outcome;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            [&] { return outcome.has_value(); });
        return outcome;
    };
    ASSERT_EQ(claim(), net::RedisLobby::Claim::Outcome::NoRoom);
    host.Changed({"waiting", false, 2, 1, true, true});
    ASSERT_TRUE(PumpUntil([] {}, [&] { return ask.Command({"ZCARD", kPrefix + "open"}).integer == 1; }));

    // A claim sent as Redis stops: its asker gives up (and matches locally) after the time-out.
    redis.Pause();
    EXPECT_EQ(claim(), net::RedisLobby::Claim::Outcome::Unavailable);
    EXPECT_FALSE(seeker.available());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    redis.Resume();

    // Redis runs what it read before it stopped, late: the claim does nothing, and the place
    // stays on offer.
    EXPECT_TRUE(PumpUntil([&] { seeker.Poll(std::chrono::steady_clock::now()); },
                          [&] { return seeker.available(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reservations(), 0);
    EXPECT_EQ(ask.Command({"ZCARD", kPrefix + "open"}).integer, 1);
}

}  // namespace
