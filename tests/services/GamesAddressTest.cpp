// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/services/GamesAddress.h"
#include "platform/services/GamesServiceHost.h"

using services::GamesAddress;

TEST(GamesAddressTest, TheDeviceSecretGoesInTheClearOnlyToThisMachine) {
    struct Case {
        const char* url;
        bool sendsSecret;
    };
    const Case cases[] = {
        {"https://games.example.org", true},
        {"https://203.0.113.7:39741", true},
        {"http://127.0.0.1:39741", true},
        {"http://127.8.9.10:1", true},
        {"http://localhost:39741", true},
        {"http://LocalHost:39741/games", true},
        {"http://[::1]:39741", true},
        {"http://games.example.org", false},
        {"http://203.0.113.7:39741", false},
        {"http://10.0.0.2:39741", false},
        {"http://[2001:db8::1]:39741", false},
        {"http://[::ffff:127.0.0.1]:1", false},  // not written as loopback: not trusted as such
        {"http://localhost.example.org:1", false},
        {"http://127.0.0.1.example.org:1", false},
        {"http://0x7f000001:1", false},  // resolvers read this as 127.0.0.1; we do not guess
        {"http://2130706433:1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto a = GamesAddress::Parse(c.url);
        ASSERT_TRUE(a);
        std::string refusal;
        const bool sends = a->MaySendSecret(&refusal);
        EXPECT_EQ(sends, c.sendsSecret);
        EXPECT_EQ(a->MaySendSecret(), sends) << "the same answer without a reason asked for";
        if (!sends) {
            EXPECT_NE(refusal.find("in the clear to " + a->host), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("https://"), std::string::npos) << refusal;
        } else {
            EXPECT_EQ(refusal, "");
        }
    }
}

TEST(GamesAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreUnderstood) {
    struct Case {
        const char* url;
        const char* base;  // nullptr: refused
    };
    const Case cases[] = {
        {"https://games.example.org/", "https://games.example.org"},
        {"https://games.example.org:8443/plonkwich//", "https://games.example.org:8443/plonkwich"},
        {"http://[::1]:80", "http://[::1]:80"},
        {"games.example.org:39741", nullptr},
        {"ftp://games.example.org", nullptr},
        {"https://", nullptr},
        {"https://:443", nullptr},
        {"https://user@games.example.org", nullptr},
        {"https://games.example.org?x=1", nullptr},
        {"https://games.example.org:0", nullptr},
        {"https://games.example.org:65536", nullptr},
        {"https://games.example.org:44x", nullptr},
        {"https://[::1", nullptr},
        {"https://[not-v6]:1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto a = GamesAddress::Parse(c.url);
        ASSERT_EQ(a.has_value(), c.base != nullptr);
        if (a) {
            EXPECT_EQ(a->BaseUrl(), c.base);
        }
    }
}

// The game's own configuration: a plain server elsewhere gets no address at all, so no sign-in
// is ever sent there. Only the decision runs: nothing is started or sent.
TEST(GamesAddressTest, TheGameRefusesAPlainServerElsewhereAndTakesHttpsOrThisMachine) {
    unsetenv(services::GamesServiceHost::GAMES_URL_VARIABLE);
    unsetenv("PLONKWICH_SERVER");
    struct Case {
        std::optional<std::string> server;
        std::optional<std::string> gamesUrl;
        bool ok;
        const char* base;
    };
    const Case cases[] = {
        {"203.0.113.7:39741", std::nullopt, false, ""},
        {"http://203.0.113.7:39741", std::nullopt, false, ""},
        {"https://203.0.113.7:39741", std::nullopt, true, "https://203.0.113.7:39741"},
        {"127.0.0.1:39741", std::nullopt, true, "http://127.0.0.1:39741"},
        {"203.0.113.7:39741", "https://games.example.org", true, "https://games.example.org"},
        {std::nullopt, "http://games.example.org", false, ""},
        {std::nullopt, "not a url", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.value_or("-") + " " + c.gamesUrl.value_or("-"));
        services::GamesServiceHost host;
        std::string error;
        EXPECT_EQ(host.Configure(c.server, &error, c.gamesUrl), c.ok) << error;
        EXPECT_EQ(host.baseUrl(), c.base);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    // The environment's games URL is taken like the flag.
    setenv(services::GamesServiceHost::GAMES_URL_VARIABLE, "http://203.0.113.7", 1);
    services::GamesServiceHost host;
    std::string error;
    EXPECT_FALSE(host.Configure(std::nullopt, &error));
    EXPECT_NE(error.find("in the clear"), std::string::npos) << error;
    unsetenv(services::GamesServiceHost::GAMES_URL_VARIABLE);
}
