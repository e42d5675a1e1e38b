// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "testsupport/TempDir.h"
#include "GamesServiceFixture.h"
#include "platform/services/games/GamesStore.h"
#include "platform/services/games/PlayerName.h"

#include <nlohmann/json.hpp>

using services::PlayerName;

namespace {

struct NameCase {
    const char* what;
    std::string name;
    bool acceptable;
    std::string cleaned;  // what the game sends for it
};

const NameCase NAME_CASES[] = {
    {"plain", "Ann", true, "Ann"},
    {"accents, CJK and an emoji", "Zoë 汉堡 \xF0\x9F\x8D\x94", true, "Zoë 汉堡 \xF0\x9F\x8D\x94"},
    {"right-to-left override", "Ann\u202Eevil", false, "Annevil"},
    {"left-to-right embedding", "\u202AAnn", false, "Ann"},
    {"first-strong isolate and its pop", "A\u2068nn\u2069", false, "Ann"},
    {"right-to-left mark", "Ann\u200F", false, "Ann"},
    {"zero-width space", "A\u200Bnn", false, "Ann"},
    {"zero-width joiner", "A\u200Dnn", false, "Ann"},
    {"word joiner", "An\u2060n", false, "Ann"},
    {"byte-order mark", "\uFEFFAnn", false, "Ann"},
    {"soft hyphen", "An\u00ADn", false, "Ann"},
    {"Arabic letter mark", "Ann\u061C", false, "Ann"},
    {"tag characters", "Ann\U000E0041\U000E007F", false, "Ann"},
    {"newline", "Ann\nBob", false, "AnnBob"},
    {"delete", "Ann\x7F", false, "Ann"},
    {"C1 next line", "Ann\u0085", false, "Ann"},
    {"invalid UTF-8 ends it", "Ann\xFF" "Bob", false, "Ann"},
    {"an encoded surrogate ends it", "Ann\xED\xA0\x80", false, "Ann"},
    {"overlong encoding ends it", "Ann\xC0\xAF", false, "Ann"},
    {"only format characters", "\u202E\u200B", false, ""},
};

}  // namespace

TEST(PlayerName, FormatAndControlCharactersAreRefusedAndTheGameLeavesThemOut) {
    for (const auto& c : NAME_CASES) {
        EXPECT_EQ(PlayerName::Acceptable(c.name), c.acceptable) << c.what;
        const std::string cleaned = PlayerName::Clean(c.name, 32);
        EXPECT_EQ(cleaned, c.cleaned) << c.what;
        EXPECT_TRUE(PlayerName::Acceptable(cleaned)) << c.what;
    }
    // Cut at a character boundary: the 2-byte ë does not fit in the last byte.
    EXPECT_EQ(PlayerName::Clean("abcë", 4), "abc");
}

// A name that could reorder text on another player's board never gets there: the service refuses
// it outright, and the game leaves those characters out before it signs in.
TEST_F(GamesServiceFixture, ANameWithFormatCharactersNeverReachesAnotherPlayersBoard) {
    StartServer();
    auto viewer = MakeClient("Viewer");
    ASSERT_TRUE(SignIn(*viewer));
    int shown = 0;
    for (const auto& c : NAME_CASES) {
        if (c.cleaned.empty()) continue;
        auto player = MakeClient(c.name);
        ASSERT_TRUE(SignIn(*player)) << c.what;
        ASSERT_TRUE(Score(*player, "highest_burger", 100 + shown)) << c.what;
        ++shown;
    }
    auto page = Board(*viewer, "highest_burger");
    ASSERT_EQ(page.top.size(), 10u);
    for (const auto& row : page.top) EXPECT_TRUE(PlayerName::Acceptable(row.name)) << row.name;
    EXPECT_EQ(page.top[0].name, NAME_CASES[shown - 1].cleaned);

    // Sent as it is, the service refuses it.
    services::CurlHttpClient raw;
    int status = 0;
    services::HttpRequest request;
    request.method = "POST";
    request.url = BaseUrl() + "/v1/signin";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = nlohmann::json{{"player", std::string(32, 'a')},
                                  {"secret", std::string(32, 'b')},
                                  {"name", "Ann\u202Eevil"}}
                       .dump();
    raw.Send(request, [&](const services::HttpResponse& r) { status = r.answered() ? r.status : -1; });
    ASSERT_TRUE(PollUntil([&] {
        raw.Poll();
        return status != 0;
    }));
    EXPECT_EQ(status, 400);
}

// The database holds every account's secret hash: its files are the user's alone, even when an
// older build left them readable.
TEST(GamesStoreFiles, TheDatabaseAndItsSideFilesAreUserOnly) {
    TempDir dir;
    const auto older = dir.path() / "older.sqlite";
    { std::ofstream(older) << ""; }
    ::chmod(older.c_str(), 0644);
    for (const auto& file : {dir.path() / "new.sqlite", older}) {
        std::string error;
        auto store = services::GamesStore::Open(file, &error);
        ASSERT_TRUE(store) << error;
        std::int64_t row = 0;
        ASSERT_EQ(store->SignInPlayer(std::string(32, 'c'), "hash", "Ann", 1, &row),
                  services::GamesStorage::SignIn::Created);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            struct stat st {};
            const std::string path = file.string() + suffix;
            ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
        }
    }
}
