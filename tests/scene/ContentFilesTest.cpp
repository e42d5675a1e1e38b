// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/scene/ContentDirectory.h"
#include "game/scene/CourseLibrary.h"
#include "game/scene/IngredientBook.h"
#include "game/scene/ScoreLevelBook.h"
#include "game/scene/ServicesSceneBuilder.h"
#include "game/scene/SkinBook.h"
#include "game/scene/ThemeLibrary.h"
#include "platform/audio/SoundLibrary.h"
#include "tests/storage/Fifo.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

namespace {

struct Loader {
    const char* file;  // in the content folder
    std::size_t maxBytes;
    // Loads `path`; what it reported goes to `errors`.
    std::function<void(const std::filesystem::path& path, std::vector<std::string>& errors)> load;
    bool loadAtTheLimit = true;  // synthesising a megabyte of sounds would only slow the test down
};

const Loader LOADERS[] = {
    {"themes.json", ThemeLibrary::MAX_FILE_BYTES, [](auto& p, auto& e) { ThemeLibrary::LoadFile(p, &e); }},
    {"courses.json", CourseLibrary::MAX_FILE_BYTES, [](auto& p, auto& e) { CourseLibrary::LoadFile(p, &e); }},
    {"ingredients.json", IngredientBook::MAX_FILE_BYTES,
     [](auto& p, auto& e) { IngredientBook::LoadFile(p, &e); }},
    {"score_levels.json", ScoreLevelBook::MAX_FILE_BYTES,
     [](auto& p, auto& e) { ScoreLevelBook::LoadFile(p, &e); }},
    {"sounds/sounds.json", audio::SoundLibrary::MAX_FILE_BYTES,
     [](auto& p, auto& e) { audio::SoundLibrary::LoadFile(p, &e); }, false},
    // With no catalogue to find them in, the calendar's days are reported too.
    {"daily_rewards.json", SkinBook::MAX_FILE_BYTES,
     [](auto& p, auto& e) { SkinBook::LoadDailyRewards(p, {}, &e); }, false},
    {"services.json", ServicesSceneBuilder::MAX_FILE_BYTES,
     [](auto& p, auto& e) { ServicesSceneBuilder::LoadSettings(p, &e); }},
    {"notifications.json", ServicesSceneBuilder::MAX_FILE_BYTES,
     [](auto& p, auto& e) { ServicesSceneBuilder::LoadReminders(p, &e); }},
};

// Every content file is read with a size bound: a file past it is refused whole with one error,
// however well-formed, and one at the bound still loads.
TEST(ContentFilesTest, EveryFileHasASizeBound) {
    TempDir temp;
    LogCapture log;
    for (const Loader& loader : LOADERS) {
        SCOPED_TRACE(loader.file);
        const std::string shipped = ReadBytes(ContentDirectory::Path() / loader.file);
        ASSERT_FALSE(shipped.empty());
        ASSERT_LT(shipped.size() * 4, loader.maxBytes) << "room to grow";
        const auto path = temp.path() / "content.json";

        WriteBytes(path, shipped + std::string(loader.maxBytes + 1 - shipped.size(), ' '));
        std::vector<std::string> errors;
        loader.load(path, errors);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("larger than the limit of " + std::to_string(loader.maxBytes) + " bytes"),
                  std::string::npos)
            << errors[0];

        if (!loader.loadAtTheLimit) continue;
        WriteBytes(path, shipped + std::string(loader.maxBytes - shipped.size(), ' '));
        errors.clear();
        loader.load(path, errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST(ContentFilesTest, FifoInPlaceOfAFileIsRefusedAtOnce) {
    TempDir temp;
    LogCapture log;
    const auto path = temp.path() / "content.json";
    ASSERT_TRUE(MakeFifo(path));
    for (const Loader& loader : LOADERS) {
        SCOPED_TRACE(loader.file);
        std::vector<std::string> errors;
        EXPECT_TRUE(FinishesWithoutAWriter(path, [&] { loader.load(path, errors); }));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("is a FIFO"), std::string::npos) << errors[0];
    }
}

}  // namespace
