// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

TEST(CommandLineTest, AcceptsTheDocumentedFlags) {
    std::string error;
    auto cl = CommandLine::Parse(
        {"--headless", "--frames", "120", "--seed", "4294967295", "--data-dir", "/tmp/d", "--open", "ranks"}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->frames, 120);
    EXPECT_EQ(cl->seed, 4294967295u);
    EXPECT_TRUE(cl->seedGiven);
    EXPECT_EQ(cl->dataDir, "/tmp/d");
    EXPECT_EQ(cl->open, "ranks");
    EXPECT_EQ(cl->fps, 0);
    EXPECT_FALSE(cl->sizeGiven);

    cl = CommandLine::Parse({"--fps", "144", "--size", "720x960", "--version"}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->fps, 144);
    EXPECT_TRUE(cl->sizeGiven);
    EXPECT_TRUE(cl->version);
}

TEST(CommandLineTest, RejectsBadFlagsAndValuesWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "at least 1"},
        {{"--frames", "-5"}, "-5"},
        {{"--frames", "12x"}, "12x"},
        {{"--seed", "4294967296"}, "4294967296"},
        {{"--seed", ""}, "--seed"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--data-dir"}, "--data-dir"},
        {{"--size", "720"}, "720"},
        {{"--size", "10x10"}, "10x10"},
        {{"--size", "720x"}, "720x"},
        {{"--games", "0"}, "at least 1"},
        {{"--server", "localhost"}, "localhost"},
        {{"--open", "skins"}, "skins"},
        {{"--open"}, "--open"},
        {{"--server", "host:70000"}, "host:70000"},
        {{"--fps", "0"}, "1 to 10000"},
        {{"--fps", "50000"}, "50000"},
        {{"--fps"}, "--fps"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(c.args, &error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "error was: " << error;
    }
}
