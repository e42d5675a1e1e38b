// SPDX-License-Identifier: MIT
#include "platform/services/ScriptedGamesService.h"

#include <stdexcept>

namespace services {

void ScriptedGamesService::Authenticate(AuthenticateCallback callback) {
    if (!signInThrows.empty()) throw std::runtime_error(signInThrows);
    ++authenticateCalls;
    signIns_.push_back(std::move(callback));
}

void ScriptedGamesService::ReportAchievement(const std::string& id, double progress, Done done) {
    achievementReports.push_back(id);
    const bool ok = signedIn_;
    if (ok && progress >= 100.0 && !unlocked.count(id)) unlocked[id] = 1'700'000'000;
    later_.push_back([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

void ScriptedGamesService::ReportScore(std::int64_t score, const std::string& leaderboard, Done done,
                                       const std::string& replay) {
    scoreReports.emplace_back(leaderboard, score);
    scoreReplays.push_back(replay);
    const bool ok = signedIn_ && scoreRefusal == 0;
    const bool forBuild = signedIn_ && scoreRefusal == 409;
    later_.push_back([this, done = std::move(done), ok, forBuild] {
        ScoreAnswered(ok, forBuild);
        if (done) done(ok);
    });
}

void ScriptedGamesService::LoadAchievements(AchievementsCallback callback) {
    std::vector<Achievement> list;
    for (const auto& [id, at] : unlocked) list.push_back({id, at});
    const bool ok = signedIn_;
    later_.push_back([callback = std::move(callback), list, ok] { callback(ok, ok ? list : std::vector<Achievement>{}); });
}

void ScriptedGamesService::LoadLeaderboard(const std::string& leaderboard, LeaderboardCallback callback) {
    LeaderboardPage page;
    page.leaderboard = leaderboard;
    if (auto it = leaderboards.find(leaderboard); it != leaderboards.end()) page = it->second;
    const bool ok = signedIn_;
    later_.push_back([callback = std::move(callback), page, ok] { callback(ok, page); });
}

void ScriptedGamesService::SubmitEvents(const std::string& batch, const std::vector<std::string>& events, Done done) {
    submittedBatches.push_back(batch);
    const bool ok = signedIn_;
    if (ok) submittedEvents.insert(submittedEvents.end(), events.begin(), events.end());
    later_.push_back([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

void ScriptedGamesService::Poll() {
    auto work = std::move(later_);
    later_.clear();
    for (auto& w : work) w();
    if (!answerSignIn || signIns_.empty()) return;
    auto signIns = std::move(signIns_);
    signIns_.clear();
    if (signInSucceeds) signedIn_ = true;
    for (auto& c : signIns)
        if (c) c(signInSucceeds, signInSucceeds ? std::string() : "scripted failure");
}

}  // namespace services
