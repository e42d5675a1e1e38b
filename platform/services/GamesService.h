// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The games service as the game sees it: sign the local player in, unlock achievements, report
// scores, read back what the achievements and leaderboards screens show, and take analytics
// batches. Nothing is answered from inside a call: every callback runs later, from Poll, which the
// owner calls once a frame on the main thread. Every call gets exactly one answer, except a
// report an implementation keeps for a later run (HttpGamesService queues reports on disk until
// the service answers them): that one is answered only if it is delivered in this run.
class GamesService {
public:
    struct Achievement {
        std::string id;
        std::int64_t unlockedAt = 0;  // seconds since 1970 (UTC)
    };
    struct LeaderboardRow {
        std::int64_t rank = 0;
        std::string name;
        std::int64_t score = 0;
        bool you = false;
    };
    struct LeaderboardPage {
        std::string leaderboard;
        std::vector<LeaderboardRow> top;     // best first, at most 10
        std::optional<LeaderboardRow> you;   // nothing before the player's first score there
    };
    using AuthenticateCallback = std::function<void(bool success, const std::string& error)>;
    using Done = std::function<void(bool success)>;
    using AchievementsCallback = std::function<void(bool success, const std::vector<Achievement>&)>;
    using LeaderboardCallback = std::function<void(bool success, const LeaderboardPage&)>;

    GamesService() = default;
    GamesService(const GamesService&) = delete;
    GamesService& operator=(const GamesService&) = delete;
    virtual ~GamesService() = default;

    // Signs the local player in. Concurrent calls share one attempt.
    virtual void Authenticate(AuthenticateCallback callback) = 0;
    virtual bool IsAuthenticated() const = 0;
    // `progress` in per cent; 100 unlocks.
    virtual void ReportAchievement(const std::string& id, double progress, Done done) = 0;
    // `replay`: the replay file of the game that made the score, which the service plays before it
    // ranks the score.
    virtual void ReportScore(std::int64_t score, const std::string& leaderboard, Done done,
                             const std::string& replay = {}) = 0;
    virtual void LoadAchievements(AchievementsCallback callback) = 0;
    virtual void LoadLeaderboard(const std::string& leaderboard, LeaderboardCallback callback) = 0;
    using ReplayCallback = std::function<void(bool success, const std::string& replay)>;
    // The replay kept with the entry at `position` (1 to 10) of a board's top. A service that
    // keeps none answers no.
    virtual void LoadEntryReplay(const std::string& /*leaderboard*/, int /*position*/, ReplayCallback callback) {
        if (callback) callback(false, {});
    }
    // A batch of analytics events, each a JSON object text with a "name". The service stores a
    // batch once: sending it again with the same `batch` id stores nothing more.
    virtual void SubmitEvents(const std::string& batch, const std::vector<std::string>& events, Done done) = 0;
    // Requests not yet answered.
    virtual std::size_t Pending() const = 0;
    virtual void Poll() = 0;

    // What the game shows the player about ranking: "update the game to rank" once the service has
    // refused a score because it cannot play this build's replays; empty again when a score is
    // ranked. A report queued in an earlier run sets it too when it is answered.
    static constexpr const char* UPDATE_TO_RANK = "update the game to rank";
    const std::string& RankNotice() const { return rankNotice_; }

    // The service of the running game (set by its owner), or none.
    static GamesService* Current() { return current_; }
    static void SetCurrent(GamesService* service) { current_ = service; }

protected:
    // A score report's answer: `refusedForBuild` when the service has no verifier for our build.
    void ScoreAnswered(bool ranked, bool refusedForBuild) {
        if (refusedForBuild) rankNotice_ = UPDATE_TO_RANK;
        else if (ranked) rankNotice_.clear();
    }

private:
    std::string rankNotice_;
    static inline GamesService* current_ = nullptr;
};

}  // namespace services
