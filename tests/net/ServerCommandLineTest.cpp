// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/net/server/ServerCommandLine.h"

namespace net {
namespace {

TEST(ServerCommandLine, ReadsFlagsAndRefusesBadValues) {
    auto ok = ServerCommandLine::Parse({"--port", "4000", "--bind", "0.0.0.0", "--max-rooms", "10", "--rate",
                                        "50", "--quiet", "--timeout-ms", "900", "--max-per-address", "3",
                                        "--lobby-timeout", "20", "--max-queued-bytes", "65536", "--redis",
                                        "127.0.0.1:6390", "--advertise", "203.0.113.7:4000", "--heartbeat-ms",
                                        "250", "--heartbeat-ttl-ms", "900", "--reservation-ms", "700",
                                        "--redis-timeout-ms", "150"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_EQ(ok.settings.port, 4000);
    EXPECT_EQ(ok.settings.bindAddress, "0.0.0.0");
    EXPECT_EQ(ok.settings.maxRooms, 10u);
    EXPECT_EQ(ok.settings.messagesPerSecond, 50);
    EXPECT_EQ(ok.settings.timeoutMs, 900);
    EXPECT_FALSE(ok.settings.logConnections);
    EXPECT_EQ(ok.settings.maxClientsPerAddress, 3u);
    EXPECT_EQ(ok.settings.lobbyTimeoutMs, 20'000);
    EXPECT_EQ(ok.settings.maxQueuedBytes, 65536u);
    EXPECT_EQ(ok.settings.redis, (ServerAddress{"127.0.0.1", 6390}));
    EXPECT_EQ(ok.settings.advertise, (ServerAddress{"203.0.113.7", 4000}));
    EXPECT_EQ(ok.settings.heartbeatMs, 250);
    EXPECT_EQ(ok.settings.heartbeatTtlMs, 900);
    EXPECT_EQ(ok.settings.reservationMs, 700);
    EXPECT_EQ(ok.settings.redisTimeoutMs, 150);
    EXPECT_FALSE(ServerCommandLine::Parse({}).settings.redis);  // on its own unless told

    const std::vector<std::vector<std::string>> bad = {
        {"--port", "70000"}, {"--port"},     {"--port", "12x"},         {"--max-rooms", "0"},
        {"--frobnicate"},    {"--bind", ""}, {"--max-clients", "5000"}, {"--max-per-address", "0"},
        {"--max-queued-bytes", "100"}, {"--connects-per-second", "-1"}, {"--redis", "localhost"},
        {"--redis", "127.0.0.1:0"}, {"--advertise", "127.0.0.1:4000"},  // advertising needs a lobby
        {"--redis-timeout-ms", "0"}, {"--heartbeat-ms", "10"},
        {"--heartbeat-ms", "2000", "--heartbeat-ttl-ms", "1500"},  // a heartbeat that dies before the next
    };
    for (const auto& args : bad) EXPECT_FALSE(ServerCommandLine::Parse(args).error.empty()) << args[0];
    EXPECT_TRUE(ServerCommandLine::Parse({"--help"}).showHelp);
}

}  // namespace
}  // namespace net
