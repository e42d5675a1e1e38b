// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/services/games/GamesCatalogue.h"
#include "platform/services/games/GamesServerSettings.h"
#include "platform/services/games/GamesStorage.h"
#include "platform/services/games/HttpFront.h"
#include "platform/services/games/HttpRoutes.h"
#include "platform/services/games/RateLimiter.h"
#include "platform/services/games/ReplayVerifier.h"
#include "platform/services/games/SessionTable.h"


namespace services {

// The games service: an HTTP/JSON API over GamesStore, served by HttpFront (HTTP or HTTPS). plonkwich-server
// runs one beside the room service; the game runs one in its own process when no server is
// configured. Every answer is JSON; every refusal is a 4xx with {"error": "..."} and changes
// nothing. The API (all under /v1):
//   POST /signin                      {"player","secret","name"} -> {"token","expiresIn","player"}
//   GET  /players/ID/achievements     -> {"achievements":[{"id","unlockedAt"}]}
//   POST /players/ID/achievements     {"achievement"} -> {"achievement","unlockedAt","new"}
//   POST /players/ID/scores           {"leaderboard","score","replay"} -> {"leaderboard","best","improved",
//                                     "achievements"}; the replay (base64 of the game's replay file) is
//                                     played by a verifier first: the score goes on the board only if
//                                     the game gives it (the height for the height board), else 4xx
//   GET  /leaderboards/BOARD          -> {"leaderboard","top":[{"rank","name","score","you"}],"you"}
//   GET  /leaderboards/BOARD/replays/N -> {"leaderboard","position","replay"}: the replay of the
//                                     top's Nth entry (1 to 10)
//   POST /analytics                   {"events":[{"name",...}]} -> {"stored"}
//   GET  /version                     the newest version, as a published spreadsheet feed answers it
// All but /signin and /version need "Authorization: Bearer TOKEN"; ID must be the token's own.
class GamesServer {
public:
    GamesServer();
    ~GamesServer();
    GamesServer(const GamesServer&) = delete;
    GamesServer& operator=(const GamesServer&) = delete;

    // Opens the store, binds the port and starts serving. False (with `error`) if any step fails.
    bool Start(const GamesServerSettings& settings, std::string* error = nullptr);
    void Stop();
    bool running() const { return front_.running(); }
    std::uint16_t port() const { return front_.port(); }
    // Re-reads the HTTPS certificate and key (after a renewal); false, keeping the old, on error.
    bool ReloadCertificate(std::string* error = nullptr) { return front_.ReloadCertificate(error); }
    bool tls() const { return front_.tls(); }
    HttpFront::Counters counters() const { return front_.counters(); }
    GamesStorage* store() { return store_.get(); }
    // The verifier pool, when scores are verified and it started.
    ReplayVerifier* verifier() { return verifier_.get(); }

private:
    void Routes();
    // The session's player, or nothing with a 401 or 403 written. `pathNamesPlayer`: the first
    // part matched from the path is a player id, which must be the session's own.
    std::optional<SessionTable::Player> Authorise(const HttpServerRequest& req, HttpServerResponse& res,
                                                  bool pathNamesPlayer = true);
    void SignIn(const HttpServerRequest& req, HttpServerResponse& res);
    void Unlock(const HttpServerRequest& req, HttpServerResponse& res);
    void ListAchievements(const HttpServerRequest& req, HttpServerResponse& res);
    void ReportScore(const HttpServerRequest& req, HttpServerResponse& res);
    void Leaderboard(const HttpServerRequest& req, HttpServerResponse& res);
    void EntryReplay(const HttpServerRequest& req, HttpServerResponse& res);
    void Analytics(const HttpServerRequest& req, HttpServerResponse& res);
    void Version(const HttpServerRequest& req, HttpServerResponse& res);

    GamesServerSettings settings_;
    GamesCatalogue catalogue_;
    std::unique_ptr<GamesStorage> store_;
    std::unique_ptr<SessionTable> sessions_;
    std::unique_ptr<RateLimiter> limiter_;
    HttpRoutes routes_;
    std::unique_ptr<ReplayVerifier> verifier_;
    HttpFront front_;
};

}  // namespace services
