// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services/DeviceAccount.h"
#include "platform/services/GamesService.h"
#include "platform/services/HttpClient.h"
#include "platform/services/JsonLinesQueue.h"

namespace services {

// GamesService over our own games service's HTTP API (see GamesServer). Signs in with the
// device account, keeps the session token and sends it with every request; a token that expired
// or that the server forgot is renewed once, silently, and the request sent again. A sign-in that
// gets no answer fails after `signInTimeoutMs` exactly as a refused one does, and while signed
// out it is tried again by itself with a doubling back-off (a server that was down at launch is
// found once it is up).
//
// Score and achievement reports wait in a bounded queue file (JsonLinesQueue) until the service
// has answered them: each is stored as the request body built here, and sent one at a time, in
// order, while signed in; one that got no answer is sent again after a back-off, one the service
// refused for good is dropped. Sending a report twice is harmless (the service keeps a score only
// if it beats the best, an achievement unlocks once). A report's `done` runs when it is answered;
// one still queued when the service goes is delivered by a later run, with no answer here.
class HttpGamesService final : public GamesService {
public:
    struct Options {
        std::string baseUrl;                 // "http://127.0.0.1:39741"; empty: every sign-in fails
        std::filesystem::path accountDir;    // where the device account is kept
        std::function<std::string()> nickname;  // the name shown on leaderboards; may be empty
        int signInTimeoutMs = 4000;
        int requestTimeoutMs = 5000;
        std::filesystem::path reportQueueFile;  // empty: reports are kept in memory only
        std::size_t maxQueuedReports = 500;
        std::chrono::milliseconds firstRetry{1000};  // sign-in and reports, doubling each time
        std::chrono::milliseconds maxRetry{60'000};
        // A refused connection costs the server nothing: a service that comes up is found soon.
        std::chrono::milliseconds maxSignInRetry{10'000};
        std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    };
    static constexpr const char* REPORT_QUEUE_FILE = "games-reports.jsonl";
    static constexpr std::size_t MAX_REPORT_BYTES = 256 * 1024;

    HttpGamesService(HttpClient& http, Options options);
    ~HttpGamesService() override;

    void Authenticate(AuthenticateCallback callback) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void ReportAchievement(const std::string& id, double progress, Done done) override;
    void ReportScore(std::int64_t score, const std::string& leaderboard, Done done,
                     const std::string& replay = {}) override;
    void LoadAchievements(AchievementsCallback callback) override;
    void LoadLeaderboard(const std::string& leaderboard, LeaderboardCallback callback) override;
    void LoadEntryReplay(const std::string& leaderboard, int position, ReplayCallback callback) override;
    void SubmitEvents(const std::string& batch, const std::vector<std::string>& events, Done done) override;
    std::size_t Pending() const override;
    // Runs the answers that were decided without the network; the HttpClient is polled by its owner.
    void Poll() override;

    const std::string& playerId() const { return account_ ? account_->player : noPlayer_; }
    // Reports kept until the service answers them.
    std::size_t queuedReports() const { return reports_.size(); }
    // The name sent with sign-in: the nickname if usable, else one made from the player id.
    std::string NameToSend() const;

private:
    using Then = std::function<void(const HttpResponse&)>;
    struct Waiting {
        std::string method, path, body;
        Then then;
        bool renewed;
    };
    using Clock = std::chrono::steady_clock;
    struct Backoff {
        int failures = 0;
        Clock::time_point next{};
        // Counts a failure and returns the wait before the next try.
        std::chrono::milliseconds Fail(const Options& o, std::chrono::milliseconds most);
        void Reset() { *this = {}; }
    };
    void StartSignIn();
    void FinishSignIn(bool success, const std::string& error, bool tryAgain = false);
    void QueueReport(const std::string& kind, const nlohmann::json& body, Done done);
    void DeliverReports();
    void ReportAnswered(std::uint64_t seq, const std::string& kind, const HttpResponse& r);
    bool ReportsDue() const;
    // Sends with the session token, renewing it first when it has run out.
    void Authorised(std::string method, std::string path, std::string body, Then then, bool renewed = false);
    void Send(Waiting request);
    void Later(std::function<void()> work) { later_.push_back(std::move(work)); }

    HttpClient& http_;
    Options options_;
    std::optional<DeviceAccount> account_;
    std::string token_;
    std::chrono::steady_clock::time_point expires_{};
    bool signedIn_ = false;
    bool signingIn_ = false;
    bool signInWanted_ = false;   // someone asked: keep trying while signed out
    bool signInRetries_ = false;  // the last failure may pass (no answer, a busy server)
    Backoff signInBackoff_;
    JsonLinesQueue reports_;
    std::map<std::uint64_t, Done> reportDone_;
    bool reportOut_ = false;
    Backoff reportBackoff_;
    std::vector<AuthenticateCallback> authWaiting_;
    std::vector<Waiting> tokenWaiting_;
    std::vector<std::function<void()>> later_;
    std::vector<HttpClient::RequestId> sent_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    static inline const std::string noPlayer_;
};

}  // namespace services
