// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/net/ChildProcess.h"
#include "testsupport/TempDir.h"

#ifdef PLONKWICH_GAME_PROGRAM

namespace {

// A FIFO where the settings and the profile go must not hang the game (it waited in the open for
// a writer, deaf to Ctrl-C); the game runs on defaults, and SIGINT or SIGTERM end it cleanly.
TEST(AppSignalTest, FifosInPlaceOfTheFilesDoNotHangItAndASignalStopsIt) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir temp;
        ASSERT_EQ(::mkfifo((temp.path() / "settings.json").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((temp.path() / "s.plonkwich").c_str(), 0600), 0);
        nettest::ChildProcess game(
            {PLONKWICH_GAME_PROGRAM, "--headless", "--autoplay", "--data-dir", temp.path().string()});
        ASSERT_TRUE(game.started());
        // Both files are reported, the profile's once the main scene is up.
        ASSERT_TRUE(game.WaitForErrorLine(
            [](const std::string& line) { return line.find("cannot read save file") != std::string::npos; },
            20000))
            << game.err;
        game.Signal(signal);
        auto status = game.WaitExit(20000);
        ASSERT_TRUE(status) << "still running after the signal\n" << game.err;
        EXPECT_EQ(*status, 0) << game.err;
        EXPECT_NE(game.err.find("cannot read settings file"), std::string::npos) << game.err;
        EXPECT_NE(game.err.find("stopping on a signal"), std::string::npos) << game.err;
        EXPECT_TRUE(std::filesystem::is_fifo(temp.path() / "settings.json"));
        EXPECT_TRUE(std::filesystem::is_fifo(temp.path() / "s.plonkwich"));
    }
}

}  // namespace

#endif
