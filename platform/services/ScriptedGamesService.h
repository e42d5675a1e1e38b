// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <set>

#include "platform/services/GamesService.h"

namespace services {

// A GamesService for tests: sign-in succeeds or fails as the test says, reports are recorded, and
// every answer comes at the next Poll. With `answerSignIn` false a sign-in stays unanswered (a
// service that never replies) until the test sets it and polls.
class ScriptedGamesService final : public GamesService {
public:
    bool signInSucceeds = true;
    bool answerSignIn = true;
    std::string signInThrows;  // not empty: Authenticate throws this, as a broken platform would
    int authenticateCalls = 0;
    std::vector<std::string> achievementReports;                     // in order
    std::vector<std::pair<std::string, std::int64_t>> scoreReports;  // (leaderboard, score)
    std::vector<std::string> submittedEvents;
    std::vector<std::string> submittedBatches;  // the id of each batch, in order
    std::map<std::string, std::int64_t> unlocked;                    // id -> unlocked at
    std::map<std::string, LeaderboardPage> leaderboards;

    void Authenticate(AuthenticateCallback callback) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void SetSignedIn(bool on) { signedIn_ = on; }
    void ReportAchievement(const std::string& id, double progress, Done done) override;
    // Not 0: every score report is refused with this HTTP status (409: no verifier for our build).
    int scoreRefusal = 0;
    // The replay sent with each score report, in order (empty when none was).
    std::vector<std::string> scoreReplays;
    void ReportScore(std::int64_t score, const std::string& leaderboard, Done done,
                     const std::string& replay = {}) override;
    void LoadAchievements(AchievementsCallback callback) override;
    void LoadLeaderboard(const std::string& leaderboard, LeaderboardCallback callback) override;
    void SubmitEvents(const std::string& batch, const std::vector<std::string>& events, Done done) override;
    std::size_t Pending() const override { return later_.size() + signIns_.size(); }
    void Poll() override;

private:
    bool signedIn_ = false;
    std::vector<AuthenticateCallback> signIns_;
    std::vector<std::function<void()>> later_;
};

}  // namespace services
