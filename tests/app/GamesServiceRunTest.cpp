// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/App.h"
#include "testsupport/LogCapture.h"
#include "platform/services/DeviceAccount.h"
#include "platform/services/HttpGamesService.h"
#include "platform/services/QueuedAnalyticsClient.h"
#include "platform/services/GamesServiceHost.h"
#include "platform/services/games/GamesStore.h"
#include "platform/storage/DataDirectories.h"
#include "testsupport/TempDir.h"

// A new profile signs in by itself against the service the game runs inside itself, and a bot's
// finished game reaches its store before the game stops: both boards, FirstBurger and the game's
// analytics event, under the device's own account, with nothing left waiting for the next launch.
TEST(GamesServiceRunTest, ANewProfileSignsInByItselfAndItsGameIsKept) {
    TempDir scratch("plonkwich-games-run");
    const std::filesystem::path dir = scratch.path() / "data";  // the program makes it
    std::string error;
    auto options = CommandLine::Parse(
        {"--headless", "--autoplay", "--games", "1", "--seed", "3", "--data-dir", dir.string()}, &error);
    ASSERT_TRUE(options) << error;
    {
        LogCapture log;
        EXPECT_EQ(App(*options).Run(), 0);
        for (const auto& line : log.infos) EXPECT_EQ(line.find("unanswered"), std::string::npos) << line;
    }

    struct stat st {};
    ASSERT_EQ(stat((dir / services::DeviceAccount::FILE_NAME).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto store = services::GamesStore::Open(dir / services::GamesServiceHost::DATABASE_FILE, &error);
    ASSERT_TRUE(store) << error;
    for (const char* board : {"most_ingredients", "highest_burger"}) {
        auto page = store->Leaderboard(board, 1);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->top.size(), 1u) << board;
        ASSERT_TRUE(page->you) << board;
        EXPECT_EQ(page->you->rank, 1);
    }
    auto unlocked = store->Achievements(1);
    ASSERT_TRUE(unlocked);
    bool firstBurger = false;
    for (const auto& a : *unlocked) firstBurger |= a.achievement == "first_burger";
    EXPECT_TRUE(firstBurger);
    EXPECT_EQ(store->CountEvents("progression"), 1) << "the last game's event was delivered on the way out";
    store.reset();
    for (const char* queue : {services::HttpGamesService::REPORT_QUEUE_FILE, services::QueuedAnalyticsClient::QUEUE_FILE})
        EXPECT_EQ(std::filesystem::file_size(dir / queue), 0u) << queue;
    storage::DataDirectories::SetDataDir({});
}
