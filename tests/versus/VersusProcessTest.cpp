// SPDX-License-Identifier: MIT
// Two copies of the real game, headless, each with the bot, over the real plonkwich-server on a
// loopback port chosen at run time: they find each other, play a match to its end and report it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "game/progression/SaveFileCodec.h"
#include "tests/net/ChildProcess.h"
#include "testsupport/TempDir.h"

namespace {

using nettest::ChildProcess;
namespace fs = std::filesystem;

std::string Field(const std::string& json, const std::string& name) {
    std::smatch m;
    const std::regex re("\"" + name + "\":(\"[^\"]*\"|[^,}]*)");
    return std::regex_search(json, m, re) ? m[1].str() : "";
}

std::vector<std::string> Summaries(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"match\":", 0) == 0) found.push_back(line);
    return found;
}

std::string FirstSummary(const std::string& out) {
    auto all = Summaries(out);
    return all.empty() ? std::string() : all.front();
}

class VersusProcesses : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(PLONKWICH_SERVER_PROGRAM) || !defined(PLONKWICH_GAME_PROGRAM)
        GTEST_SKIP() << "built without the programs";
#else
        server = std::make_unique<ChildProcess>(std::vector<std::string>{
            PLONKWICH_SERVER_PROGRAM, "--port", "0", "--quiet", "--status-interval", "0", "--no-games"});
        ASSERT_TRUE(server->started());
        auto listening = server->WaitForErrorLine(
            [](const std::string& l) { return l.find("listening on 127.0.0.1:") != std::string::npos; }, 60'000);
        ASSERT_TRUE(listening) << server->err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(*listening, m, std::regex("127\\.0\\.0\\.1:([0-9]+)")));
        address = "127.0.0.1:" + m[1].str();
        scratch.emplace("plonkwich-versus");
        root = scratch->path();
#endif
    }
    void TearDown() override { scratch.reset(); }

    std::unique_ptr<ChildProcess> Game(const std::string& who, std::vector<std::string> versus, int seed,
                                       std::vector<std::string> extra = {}, int matches = 1) {
#ifdef PLONKWICH_GAME_PROGRAM
        std::vector<std::string> argv = {PLONKWICH_GAME_PROGRAM, "--headless", "--autoplay", "--summary",
                                         "--games", std::to_string(matches), "--size", "270x480", "--seed", std::to_string(seed),
                                         "--server", address, "--data-dir", (root / who).string(), "--versus"};
        argv.insert(argv.end(), versus.begin(), versus.end());
        argv.insert(argv.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(argv);
#else
        return nullptr;
#endif
    }

    // Reads what every child has written so far, so none of them ever blocks on a full pipe.
    void Pump(std::initializer_list<ChildProcess*> games) {
        auto drain = [](ChildProcess* p) {
            if (p) p->WaitForErrorLine([](const std::string&) { return false; }, 5);
        };
        drain(server.get());
        for (ChildProcess* g : games) drain(g);
    }
    // Until `done`, or `ms` have passed, reading all the while.
    bool PumpUntil(std::initializer_list<ChildProcess*> games, const std::function<bool()>& done, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Pump(games);
        }
        return true;
    }
    static bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }
    static std::string Tail(const std::string& text) {
        return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
    }

    // A profile that has won `streak` versus matches in a row.
    static void WriteProfile(const fs::path& dir, int streak) {
        fs::create_directories(dir);
        Models::SaveData save = SaveFileCodec::NewProfile();
        save.WinStreak = streak;
        std::ofstream(dir / "s.plonkwich", std::ios::binary) << SaveFileCodec::Encode(save);
    }

    static int StoredWinStreak(const fs::path& dir) {
        std::ifstream in(dir / "s.plonkwich", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto decoded = SaveFileCodec::Decode(bytes);
        return decoded.outcome == SaveFileCodec::Outcome::Corrupt ? -1 : decoded.save.WinStreak;
    }

    // Until both games say their match has begun (a slow machine may take a while to pair them).
    bool BothBegin(ChildProcess& a, ChildProcess& b) {
        return PumpUntil({&a, &b}, [&] { return Has(a.err, MATCH_BEGINS) && Has(b.err, MATCH_BEGINS); }, 90'000);
    }
    static constexpr const char* MATCH_BEGINS = "versus: the match begins";
    static constexpr const char* ROUND_ON = "versus: the first round is on";

    // Both finish `matches` matches in a row and tell the same story of each from their own side.
    void ExpectAgreeingMatches(ChildProcess& a, ChildProcess& b, const std::string& mode, int matches) {
        ASSERT_TRUE(BothBegin(a, b)) << Tail(a.err) << "\nthe other:\n" << Tail(b.err) << "\nserver:\n"
                                     << Tail(server->err);
        // Each match is a minute at most on a slow machine, waiting for the other included.
        PumpUntil({&a, &b},
                  [&] {
                      return static_cast<int>(Summaries(a.out).size()) >= matches &&
                             static_cast<int>(Summaries(b.out).size()) >= matches;
                  },
                  90'000 * matches);
        auto exitA = a.WaitExit(60'000), exitB = b.WaitExit(60'000);
        ASSERT_EQ(exitA, 0) << Tail(a.err) << "\nthe other:\n" << Tail(b.err) << "\nserver:\n" << Tail(server->err);
        ASSERT_EQ(exitB, 0) << Tail(b.err) << "\nserver:\n" << Tail(server->err);
        const auto linesA = Summaries(a.out), linesB = Summaries(b.out);
        ASSERT_EQ(static_cast<int>(linesA.size()), matches) << a.out << Tail(a.err);
        ASSERT_EQ(static_cast<int>(linesB.size()), matches) << b.out << Tail(b.err);
        int streakA = 0, streakB = 0;
        for (int m = 0; m < matches; ++m) {
            SCOPED_TRACE("match " + std::to_string(m + 1));
            const std::string& la = linesA[static_cast<std::size_t>(m)];
            const std::string& lb = linesB[static_cast<std::size_t>(m)];
            EXPECT_EQ(Field(la, "match"), std::to_string(m + 1)) << la;
            EXPECT_EQ(Field(la, "mode"), "\"" + mode + "\"");
            EXPECT_EQ(Field(lb, "mode"), "\"" + mode + "\"");
            EXPECT_EQ(Field(la, "rounds"), Field(lb, "rounds")) << la << "\n" << lb;
            EXPECT_GE(std::stoi(Field(la, "rounds")), 1) << la;
            EXPECT_EQ(Field(la, "you"), Field(lb, "opponent")) << la << "\n" << lb;
            EXPECT_EQ(Field(lb, "you"), Field(la, "opponent")) << la << "\n" << lb;
            EXPECT_EQ(Field(la, "disconnected"), "false") << Tail(a.err) << "\nthe other:\n" << Tail(b.err);
            // Each streak goes on from the match before.
            for (auto [line, streak] : {std::pair{la, &streakA}, std::pair{lb, &streakB}}) {
                *streak = Field(line, "you") == "\"WINNER!\"" ? *streak + 1 : 0;
                EXPECT_EQ(std::stoi(Field(line, "win_streak")), *streak) << line;
            }
        }
        // The winner's streak is in its profile file as soon as the match is over.
        EXPECT_EQ(StoredWinStreak(root / "a"), streakA);
        EXPECT_EQ(StoredWinStreak(root / "b"), streakB);
    }

    std::unique_ptr<ChildProcess> server;
    std::string address;
    std::optional<TempDir> scratch;  // once the server runs
    fs::path root;
};

// `--games` counts matches: each plays again from its own end screen (a new random search, or a
// rematch with the friend) until three are played.
TEST_F(VersusProcesses, RandomMatchmakingPairsTwoGamesThatPlayThreeMatchesInARow) {
    auto a = Game("a", {"random"}, 11, {}, 3);
    auto b = Game("b", {"random"}, 12, {}, 3);
    ExpectAgreeingMatches(*a, *b, "random", 3);
}

TEST_F(VersusProcesses, FriendCodeTypedInDifferentCasesReachesTheSameRoomForThreeMatches) {
    auto a = Game("a", {"friend", "QWER"}, 21, {}, 3);
    auto b = Game("b", {"friend", "qwEr"}, 22, {}, 3);
    ExpectAgreeingMatches(*a, *b, "friend", 3);
}

TEST_F(VersusProcesses, AGameKilledMidMatchLeavesTheOtherTheWinner) {
    // At twice real time, so the match is surely still on when one of them goes.
    auto a = Game("a", {"random"}, 31, {"--fps", "120"});
    auto b = Game("b", {"random"}, 32, {"--fps", "120"});
    // Once both say the first round is on, B goes in the middle of it.
    ASSERT_TRUE(PumpUntil({a.get(), b.get()}, [&] { return Has(a->err, ROUND_ON) && Has(b->err, ROUND_ON); }, 90'000))
        << Tail(a->err) << "\n" << Tail(b->err) << "\nserver:\n" << Tail(server->err);
    b->Signal(SIGKILL);
    PumpUntil({a.get()}, [&] { return Has(a->out, "{\"match\""); }, 60'000);
    const auto exitA = a->WaitExit(60'000);
    ASSERT_EQ(exitA, 0) << Tail(a->err);
    const std::string line = FirstSummary(a->out);
    EXPECT_EQ(Field(line, "you"), "\"WINNER!\"") << line;
    EXPECT_EQ(Field(line, "opponent"), "\"LOSER!\"") << line;
    EXPECT_EQ(Field(line, "disconnected"), "true") << line;
    EXPECT_EQ(StoredWinStreak(root / "a"), 1);
}

TEST_F(VersusProcesses, ForgedCallsAndMalformedValuesEndTheMatchCleanly) {
#ifndef PLONKWICH_PROBE_PROGRAM
    GTEST_SKIP() << "built without the probe";
#else
    struct Case {
        const char* role;
        std::vector<const char*> refusals;  // error lines the game must write
    };
    const Case cases[] = {
        // The game opened the room: the probe, as the guest, calls the state change and reports
        // ready for state 99.
        {"guest", {"who is not the room's host", "Parameter 'state' 99"}},
        // The probe opened the room: as the host it calls state 42, then names an ingredient, a
        // course and a start point that do not exist.
        {"host", {"Parameter 'state' 42", "refused \"c\""}},
    };
    int seed = 40;
    constexpr int FORGE_STREAK = 4;
    for (const Case& c : cases) {
        const std::string code = std::string(c.role) == "guest" ? "GUES" : "HOST";
        std::unique_ptr<ChildProcess> game, peer;
        auto startPeer = [&] {
            peer = std::make_unique<ChildProcess>(std::vector<std::string>{
                PLONKWICH_PROBE_PROGRAM, "--server", address, "--forge", c.role, code});
        };
        // A streak to keep: a broken match neither raises nor resets it.
        const std::string who = std::string("g-") + c.role;
        WriteProfile(root / who, FORGE_STREAK);
        if (std::string(c.role) == "guest") {
            game = Game(std::string("g-") + c.role, {"friend", code}, ++seed);
            ASSERT_TRUE(PumpUntil({game.get()}, [&] { return Has(game->err, "joined room"); }, 60'000))
                << Tail(game->err) << "\nserver:\n" << Tail(server->err);
            startPeer();
        } else {
            startPeer();
            ASSERT_TRUE(PumpUntil({peer.get()}, [&] { return Has(peer->err, "in room"); }, 60'000)) << peer->err;
            game = Game(std::string("g-") + c.role, {"friend", code}, ++seed);
        }
        PumpUntil({game.get(), peer.get()}, [&] { return Has(game->out, "{\"match\"") && Has(peer->out, "ok"); },
                  60'000);
        EXPECT_EQ(peer->WaitExit(60'000), 0) << c.role << ": " << peer->out << peer->err;
        EXPECT_EQ(game->WaitExit(60'000), 0) << c.role << ": " << Tail(game->err);
        const std::string line = FirstSummary(game->out);
        EXPECT_EQ(Field(line, "disconnected"), "true") << c.role << ": " << line;
        // Nobody won a match the other side broke: the streak is neither raised nor lost.
        EXPECT_EQ(Field(line, "win_streak"), std::to_string(FORGE_STREAK)) << line;
        EXPECT_EQ(StoredWinStreak(root / who), FORGE_STREAK);
        for (const char* refusal : c.refusals)
            EXPECT_NE(game->err.find(refusal), std::string::npos) << c.role << " should log " << refusal;
    }
#endif
}

}  // namespace
