// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "game/progression/SaveFileCodec.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectories.h"
#include "platform/storage/SettingsStore.h"
#include "testsupport/TempDir.h"

using SharedLibrary::IngredientType;
using SharedLibrary::SkinType;

// A whole game played by the bot with every ingredient in a skin other than its own, in both
// themes and at two widths, when asked for (PLONKWICH_SHOTS=<folder>); the pictures are looked
// at, not compared.
TEST(SkinShotsTest, AGameInSkins) {
    const char* folder = std::getenv("PLONKWICH_SHOTS");
    if (!folder) GTEST_SKIP() << "set PLONKWICH_SHOTS to a folder to take them";
    int shot = 0;
    for (int theme : {0, 1})
        for (const char* size : {"540x960", "720x960"}) {
            TempDir scratch("plonkwich-skinshots");
            const std::filesystem::path dir = scratch.path();
            Models::SaveData profile = SaveFileCodec::NewProfile();
            profile.IsFirstRun = false;
            profile.DailyDayUnlocked = 99;  // nothing to claim: straight to the game
            for (auto& e : profile.SelectedIngredients) {
                // Skins 1..5 in turn, shifted with every picture, so each skin is seen on many.
                e.Skin = static_cast<SkinType>(1 + (static_cast<int>(e.Type) + shot) % 5);
                profile.UnlockedIngredients.push_back(e);
            }
            ASSERT_TRUE(storage::AtomicFile::Write(dir / "s.plonkwich", SaveFileCodec::Encode(profile)));
            storage::SettingsStore::Open(dir);
            storage::SettingsStore::SetInt("Theme", theme);
            storage::SettingsStore::Close();
            std::string file = std::string(folder) + "/game-" + (theme ? "dark-" : "light-") + size + ".png";
            std::string error;
            auto options = CommandLine::Parse(
                {"--headless", "--autoplay", "--games", "1", "--seed", std::to_string(7 + shot), "--size",
                 size, "--data-dir", dir.string(), "--screenshot", file},
                &error);
            ASSERT_TRUE(options) << error;
            EXPECT_EQ(App(*options).Run(), 0);
            storage::DataDirectories::SetDataDir({});
            ++shot;
        }
}
