// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "game/progression/SaveFileCodec.h"
#include "game/shared/IngredientType.h"
#include "game/shared/SkinType.h"
#include "platform/storage/DataDirectories.h"
#include "testsupport/TempDir.h"

// The bot plays real games through the screen: it presses Play, stacks, takes the continue, and
// starts the next game from the end menu; the summary reports each finished game.
TEST(AutoPlayTest, BotPlaysWholeGamesAndReportsEach) {
    TempDir scratch("plonkwich-autoplay");
    const std::filesystem::path dir = scratch.path() / "data";  // the program makes it
    std::string error;
    auto options = CommandLine::Parse({"--headless", "--autoplay", "--games", "2", "--seed", "3", "--summary",
                                       "--frames", "40000", "--data-dir", dir.string()},
                                      &error);
    ASSERT_TRUE(options) << error;
    ::testing::internal::CaptureStdout();
    int rc = App(*options).Run();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);

    std::vector<nlohmann::json> games;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') games.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(games.size(), 2u) << out;
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& g = games[i];
        EXPECT_EQ(g["game"], static_cast<int>(i) + 1);
        EXPECT_GE(g["score"].get<int>(), 1) << "the bot stacks something";
        EXPECT_TRUE(g["lost"].get<bool>());
        EXPECT_TRUE(g["continued"].get<bool>()) << "the free continue is taken once per game";
        EXPECT_GE(g["height"].get<int>(), 0);
        EXPECT_TRUE(g.contains("burger") && g.contains("keys"));
    }
    storage::DataDirectories::SetDataDir({});
}

// With every skin owned a key buys nothing: the bot, keys in hand, finds no unlock button to
// press and plays its game.
TEST(AutoPlayTest, AProfileThatOwnsEverySkinPlaysItsGames) {
    TempDir scratch("plonkwich-owns-all");
    const std::filesystem::path dir = scratch.path();
    Models::SaveData all = SaveFileCodec::NewProfile();
    all.Keys = 5;
    all.IsFirstRun = false;
    all.UnlockedIngredients.clear();
    for (auto type : SharedLibrary::ALL_INGREDIENT_TYPES)
        for (int skin = 0; skin <= static_cast<int>(SharedLibrary::SkinType::Candy); ++skin)
            all.UnlockedIngredients.push_back({type, static_cast<SharedLibrary::SkinType>(skin)});
    std::ofstream(dir / "s.plonkwich", std::ios::binary) << SaveFileCodec::Encode(all);
    std::string error;
    auto options = CommandLine::Parse({"--headless", "--autoplay", "--games", "1", "--seed", "3", "--summary",
                                       "--frames", "20000", "--data-dir", dir.string()},
                                      &error);
    ASSERT_TRUE(options) << error;
    ::testing::internal::CaptureStdout();
    int rc = App(*options).Run();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    int games = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) games += !line.empty() && line[0] == '{';
    EXPECT_EQ(games, 1) << out;
    storage::DataDirectories::SetDataDir({});
}
