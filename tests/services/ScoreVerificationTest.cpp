// SPDX-License-Identifier: MIT
// A board holds only scores the service has played itself: a real game of the bot (the game's own
// binary, headless) reported with its replay is ranked and its replay can be fetched back; a bare
// score, a damaged replay, a replay of another score or of another build are each refused and
// leave the board as it was; a verifier worker that dies is replaced and the report answered.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <iterator>

#include "GamesServiceFixture.h"
#include "platform/engine/ReplayCodec.h"
#include "platform/services/games/ReplayVerifier.h"

namespace {

// One game of the bot, played by the game's binary; its kept replay's bytes.
std::string PlayOneGame(const std::string& program, const std::filesystem::path& dataDir, int seed) {
    const std::string cmd = program + " --headless --autoplay --games 1 --seed " + std::to_string(seed) +
                            " --data-dir " + dataDir.string() + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    for (const auto& e : std::filesystem::directory_iterator(dataDir / "replays")) {
        std::ifstream in(e.path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return {};
}

class ScoreVerificationTest : public GamesServiceFixture {
protected:
    std::string program;
    void SetUp() override {
        GamesServiceFixture::SetUp();
        program = services::ReplayVerifier::FindProgram();
        ASSERT_FALSE(program.empty()) << "the game's binary is built beside the tests";
        settings.verifyScores = true;
        settings.verifierProgram = program;
        settings.verifierWorkers = 1;
    }
    bool Report(services::GamesService& s, const std::string& board, std::int64_t score, const std::string& replay) {
        bool answered = false, ok = false;
        s.ReportScore(score, board, [&](bool success) { answered = true; ok = success; }, replay);
        EXPECT_TRUE(PollUntil([&] { return answered; }, std::chrono::seconds(30), &s));
        return ok;
    }
};

}  // namespace

TEST_F(ScoreVerificationTest, OnlyAScoreItsReplayGivesIsRanked) {
    StartServer();
    ASSERT_NE(server.verifier(), nullptr);
    const std::string replay = PlayOneGame(program, dir.path() / "player", 21);
    auto game = engine::ReplayCodec::Decode(replay);
    ASSERT_TRUE(game) << "the bot's game left a replay";
    auto client = MakeClient("Ada");
    ASSERT_TRUE(SignIn(*client));

    std::string damaged = replay;
    damaged[damaged.size() / 2] ^= 0x20;
    engine::Replay other = *game;
    other.simulation[0] ^= 1;
    const auto otherBytes = engine::ReplayCodec::Encode(other);
    struct Refused {
        const char* what;
        std::int64_t score;
        std::string replay;
        std::string notice;  // what the game then tells the player
    };
    const std::vector<Refused> refused = {
        {"a bare score", game->score, "", ""},
        {"a damaged replay", game->score, damaged, ""},
        {"a higher score than the replay's", game->score + 5, replay, ""},
        {"a replay of another build", game->score, std::string(otherBytes.begin(), otherBytes.end()),
         "update the game to rank"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(Report(*client, "most_ingredients", r.score, r.replay));
        EXPECT_TRUE(Board(*client, "most_ingredients").top.empty()) << "the board is unchanged";
        EXPECT_EQ(client->RankNotice(), r.notice);
    }

    // The real report: ranked on both boards (the height board gets the game's height), the
    // achievements of its end granted, its replay served back as it was sent.
    EXPECT_TRUE(Report(*client, "most_ingredients", game->score, replay));
    EXPECT_TRUE(Report(*client, "highest_burger", game->burgerHeight, replay));
    EXPECT_EQ(client->RankNotice(), "") << "a ranked score takes the notice away";
    auto top = Board(*client, "most_ingredients").top;
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, game->score);
    ASSERT_EQ(Board(*client, "highest_burger").top.size(), 1u);
    bool firstBurger = false;
    for (const auto& a : Achievements(*client)) firstBurger = firstBurger || a.id == "first_burger";
    EXPECT_TRUE(firstBurger);

    bool answered = false, ok = false;
    std::string fetched;
    client->LoadEntryReplay("most_ingredients", 1, [&](bool success, const std::string& bytes) {
        answered = true;
        ok = success;
        fetched = bytes;
    });
    ASSERT_TRUE(PollUntil([&] { return answered; }, std::chrono::seconds(10), client.get()));
    EXPECT_TRUE(ok);
    EXPECT_EQ(fetched, replay);
}

TEST_F(ScoreVerificationTest, AWorkerThatDiesIsReplacedAndTheReportAnswered) {
    StartServer();
    ASSERT_NE(server.verifier(), nullptr);
    const std::string replay = PlayOneGame(program, dir.path() / "player", 22);
    auto game = engine::ReplayCodec::Decode(replay);
    ASSERT_TRUE(game);
    auto client = MakeClient("Bo");
    ASSERT_TRUE(SignIn(*client));
    const int before = server.verifier()->started();
    // Killed while waiting for work; the pool finds out when it hands it the report.
    for (int pid : server.verifier()->pids()) ::kill(pid, SIGKILL);
    EXPECT_TRUE(Report(*client, "most_ingredients", game->score, replay));
    EXPECT_GT(server.verifier()->started(), before) << "a new worker took the dead one's place";
    EXPECT_EQ(Board(*client, "most_ingredients").top.size(), 1u);
}

TEST_F(ScoreVerificationTest, AWorkerKilledMidReplayIsReplacedAndTheReplayAnswered) {
    // Bounds the endless replay, and leaves the real game afterwards room to play under the
    // sanitizers on a machine busy with other work.
    settings.verifierWallSeconds = 15;
    StartServer();
    services::ReplayVerifier* verifier = server.verifier();
    ASSERT_NE(verifier, nullptr);
    auto game = engine::ReplayCodec::Decode(PlayOneGame(program, dir.path() / "player", 23));
    ASSERT_TRUE(game);
    // A game whose ingredient is never dropped: it never ends, and takes its worker many seconds.
    engine::Replay endless = *game;
    endless.inputs.clear();
    endless.deltas.assign(engine::ReplayCodec::MAX_FRAMES, 1.0f / 60.0f);
    const auto bytes = engine::ReplayCodec::Encode(endless);
    const std::vector<int> before = verifier->pids();
    const int started = verifier->started();
    std::thread killer([&] {
        // Once the worker is well into it, it is killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int pid : before) ::kill(pid, SIGKILL);
    });
    const auto verdict = verifier->Verify(std::string(bytes.begin(), bytes.end()));
    killer.join();
    // Answered (the new worker runs out of time on it too), by a worker that is not the dead one.
    EXPECT_EQ(verdict.kind, services::ReplayVerifier::Verdict::Kind::Unplayable) << verdict.reason;
    EXPECT_GT(verifier->started(), started);
    EXPECT_NE(verifier->pids(), before);
    // And the pool goes on serving: a real game verifies.
    const auto real = engine::ReplayCodec::Encode(*game);
    auto again = verifier->Verify(std::string(real.begin(), real.end()));
    EXPECT_EQ(again.kind, services::ReplayVerifier::Verdict::Kind::Played) << again.reason;
    EXPECT_EQ(again.score, game->score);
}
