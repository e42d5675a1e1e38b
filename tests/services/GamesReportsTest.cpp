// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "GamesServiceFixture.h"
#include "platform/engine/Log.h"
#include "platform/services/QueuedAnalyticsClient.h"
#include "platform/services/ScriptedHttpClient.h"
#include "platform/services/games/GamesStore.h"

using namespace std::chrono_literals;

namespace {

// A games service down at first and up later, on one port, and game clients that keep their
// reports in a queue file and try again quickly (tests cannot wait a real minute).
class GamesReportsTest : public GamesServiceFixture {
protected:
    void SetUp() override {
        GamesServiceFixture::SetUp();
        // A free port for the service that comes up later.
        StartServer();
        settings.port = server.port();
        server.Stop();
    }
    std::unique_ptr<services::HttpGamesService> Game(const std::string& device, std::size_t maxReports = 500) {
        services::HttpGamesService::Options o;
        o.baseUrl = "http://127.0.0.1:" + std::to_string(settings.port);
        o.accountDir = dir.path() / device;
        o.nickname = [device] { return device; };
        o.signInTimeoutMs = 1500;
        o.reportQueueFile = dir.path() / device / services::HttpGamesService::REPORT_QUEUE_FILE;
        o.maxQueuedReports = maxReports;
        o.firstRetry = 20ms;
        o.maxRetry = 100ms;
        return std::make_unique<services::HttpGamesService>(http, o);
    }
    // Polls for a while without expecting anything.
    void Wait(services::GamesService& s, std::chrono::milliseconds d) {
        PollUntil([] { return false; }, d, &s);
    }
};

}  // namespace

// Server down at launch, up a while later: the game signs in by itself once it answers, and the
// run's scores and achievements arrive, each once; a worse score reported later keeps the best.
TEST_F(GamesReportsTest, AServiceThatComesUpLaterGetsTheRunsScoresAndAchievements) {
    auto game = Game("launch");
    bool launchAnswered = false;
    game->Authenticate([&](bool ok, const std::string&) {
        launchAnswered = true;
        EXPECT_FALSE(ok);
    });
    ASSERT_TRUE(PollUntil([&] { return launchAnswered; }, 10s, game.get()));

    std::vector<std::string> answers;
    auto answer = [&](const char* what) {
        return [&answers, what](bool ok) { answers.push_back(std::string(what) + (ok ? " ok" : " refused")); };
    };
    game->ReportScore(50, "most_ingredients", answer("50"));
    game->ReportAchievement("first_burger", 100.0, answer("first_burger"));
    game->ReportScore(30, "most_ingredients", answer("30"));
    Wait(*game, 300ms);  // several tries against a closed port
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(game->queuedReports(), 3u);
    EXPECT_FALSE(game->IsAuthenticated());

    StartServer();
    ASSERT_TRUE(PollUntil([&] { return answers.size() == 3; }, 10s, game.get()));
    EXPECT_EQ(answers, (std::vector<std::string>{"50 ok", "first_burger ok", "30 ok"}));
    EXPECT_TRUE(game->IsAuthenticated());
    EXPECT_EQ(game->queuedReports(), 0u);
    EXPECT_EQ(Board(*game, "most_ingredients").you->score, 50);
    auto unlocked = Achievements(*game);
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0].id, "first_burger");
}

// Reports a run could not deliver are in the data directory and the next run delivers them; the
// queue is bounded (the oldest go first), and a report the service refuses for good is dropped
// without holding up the ones behind it.
TEST_F(GamesReportsTest, ReportsLeftByARunAreDeliveredByTheNextAndTheQueueIsBounded) {
    {
        auto first = Game("device", 3);
        first->Authenticate([](bool, const std::string&) {});
        first->ReportScore(7, "most_ingredients", {});         // pushed out by the bound
        first->ReportScore(70, "no_such_board", {});           // refused for good: 404
        first->ReportAchievement("first_burger", 100.0, {});
        first->ReportScore(40, "highest_burger", {});
        EXPECT_EQ(first->queuedReports(), 3u);
        Wait(*first, 100ms);
    }
    std::ifstream file(dir.path() / "device" / services::HttpGamesService::REPORT_QUEUE_FILE);
    int lines = 0;
    for (std::string line; std::getline(file, line);) ++lines;
    EXPECT_EQ(lines, 3);

    StartServer();
    auto next = Game("device", 3);
    EXPECT_EQ(next->queuedReports(), 3u);
    ASSERT_TRUE(SignIn(*next));
    ASSERT_TRUE(PollUntil([&] { return next->queuedReports() == 0; }, 10s, next.get()));
    EXPECT_EQ(Board(*next, "highest_burger").you->score, 40);
    EXPECT_FALSE(Board(*next, "most_ingredients").you.has_value()) << "the oldest report was dropped";
    EXPECT_EQ(Achievements(*next).size(), 1u);
}

namespace {

// Passes batches to the real service but loses the first answer, as a client whose time-out
// ran out a moment before the late answer came: the service has stored what the client believes
// was not taken.
class LateFirstAnswer final : public services::GamesService {
public:
    explicit LateFirstAnswer(services::GamesService& real) : _real(real) {}
    void Authenticate(AuthenticateCallback c) override { _real.Authenticate(std::move(c)); }
    bool IsAuthenticated() const override { return _real.IsAuthenticated(); }
    void ReportAchievement(const std::string& id, double p, Done d) override { _real.ReportAchievement(id, p, std::move(d)); }
    void ReportScore(std::int64_t s, const std::string& b, Done d, const std::string& replay) override {
        _real.ReportScore(s, b, std::move(d), replay);
    }
    void LoadAchievements(AchievementsCallback c) override { _real.LoadAchievements(std::move(c)); }
    void LoadLeaderboard(const std::string& b, LeaderboardCallback c) override { _real.LoadLeaderboard(b, std::move(c)); }
    void SubmitEvents(const std::string& batch, const std::vector<std::string>& events, Done done) override {
        const bool lose = batches++ == 0;
        _real.SubmitEvents(batch, events, [lose, done = std::move(done)](bool ok) { done(ok && !lose); });
    }
    std::size_t Pending() const override { return _real.Pending(); }
    void Poll() override { _real.Poll(); }
    int batches = 0;

private:
    services::GamesService& _real;
};

}  // namespace

// The service stored a batch but its answer came too late for the client, which sends it again:
// one copy of each event is kept, also when the game quit before sending it again and the next
// run sends it; batches without an id (older clients) are still taken.
TEST_F(GamesReportsTest, AnAnalyticsBatchWhoseAnswerCameTooLateIsStoredOnce) {
    StartServer();
    auto game = MakeClient("Late");
    ASSERT_TRUE(SignIn(*game));
    LateFirstAnswer late(*game);
    services::QueuedAnalyticsClient::Options o;
    o.queueFile = dir.path() / services::QueuedAnalyticsClient::QUEUE_FILE;
    o.service = &late;
    o.firstRetry = 1h;  // this run does not send it again before it quits
    {
        services::QueuedAnalyticsClient analytics(o);
        analytics.Initialize();
        analytics.NewDesignEvent("Spin Again", 1);
        analytics.NewProgressionEvent(services::AnalyticsClient::ProgressionStatus::Complete, "Game", 12);
        ASSERT_TRUE(PollUntil(
            [&] {
                analytics.Poll();  // the queue's own step, as a frame would
                return late.batches == 1 && !analytics.sending();
            },
            10s, game.get()));
        EXPECT_EQ(analytics.queued(), 2u) << "the client believes the batch was not taken";
        EXPECT_EQ(server.store()->CountEvents(), 2);
        // The game quits here; the next run sends what is left, under the same id.
    }
    services::QueuedAnalyticsClient again(o);
    again.Initialize();
    EXPECT_EQ(again.queued(), 2u);
    ASSERT_TRUE(PollUntil(
        [&] {
            again.Poll();
            return again.queued() == 0;
        },
        10s, game.get()));
    EXPECT_EQ(late.batches, 2);
    EXPECT_EQ(server.store()->CountEvents("design"), 1);
    EXPECT_EQ(server.store()->CountEvents("progression"), 1);

    // An older client's batch has no id and is stored as it always was.
    bool sent = false;
    game->SubmitEvents("", {R"({"name":"design","event":"old"})"}, [&](bool ok) { sent = ok; });
    ASSERT_TRUE(PollUntil([&] { return sent; }, 10s, game.get()));
    EXPECT_EQ(server.store()->CountEvents("design"), 2);
}

// While signed out the game signs in again by itself, waiting 1 s, then twice as long each time up
// to 10 s; an answer that can never change (a wrong secret) ends the tries.
TEST(GamesSignInRetry, TriesAgainWithADoublingWaitUntilARefusalThatCannotPass) {
    TempDir dir;
    services::ScriptedHttpClient http;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    services::HttpGamesService::Options o;
    o.baseUrl = "http://127.0.0.1:9";
    o.accountDir = dir.path();
    o.now = [&] { return now; };
    services::HttpGamesService game(http, o);
    engine::Log::SetInfoEnabled(false);
    auto signIns = [&] {
        std::size_t n = 0;
        for (const auto& s : http.sent()) n += s.request.url.ends_with("/v1/signin");
        return n;
    };
    auto frame = [&] {
        http.Poll();
        game.Poll();
    };
    services::HttpResponse refused;
    refused.error = "Couldn't connect to server";
    game.Authenticate([](bool, const std::string&) {});
    ASSERT_EQ(signIns(), 1u);
    for (auto wait : {1s, 2s, 4s, 8s, 10s, 10s}) {
        ASSERT_TRUE(http.AnswerNext(refused));
        frame();
        now += wait - 1ms;
        frame();
        const std::size_t before = signIns();
        EXPECT_FALSE(http.InFlight()) << "too early for a wait of " << wait.count() << " s";
        now += 1ms;
        frame();
        EXPECT_EQ(signIns(), before + 1) << "after a wait of " << wait.count() << " s";
    }
    services::HttpResponse busy;
    busy.status = 503;
    busy.body = R"({"error":"the store is not available"})";
    ASSERT_TRUE(http.AnswerNext(busy));
    frame();
    now += 10s;
    frame();
    services::HttpResponse wrongSecret;
    wrongSecret.status = 401;
    wrongSecret.body = R"({"error":"the secret does not match this player"})";
    ASSERT_TRUE(http.AnswerNext(wrongSecret));
    frame();
    const std::size_t last = signIns();
    now += 1h;
    frame();
    EXPECT_EQ(signIns(), last);
    EXPECT_FALSE(game.IsAuthenticated());
    engine::Log::SetInfoEnabled(true);
}
