// SPDX-License-Identifier: MIT
#include "platform/services/games/GamesServer.h"

#include "platform/services/games/GamesStore.h"
#include "platform/services/games/RedisGamesStore.h"

#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/services/games/PlayerName.h"
#include "platform/services/games/Secrets.h"

namespace services {

namespace {

using nlohmann::json;

void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
    Answer(res, status, json{{"error", why}});
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The body as a JSON object, or a 400 already written.
std::optional<json> Body(const httplib::Request& req, httplib::Response& res) {
    json doc = json::parse(req.body, nullptr, false);
    if (doc.is_discarded()) {
        Refuse(res, 400, "the body is not JSON");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        Refuse(res, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    return doc;
}

std::optional<std::string> TextField(const json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string ClientKey(const httplib::Request& req) {
    return req.remote_addr;
}

}  // namespace

GamesServer::GamesServer() = default;

GamesServer::~GamesServer() {
    Stop();
}

bool GamesServer::Start(const GamesServerSettings& settings, std::string* error) {
    Stop();
    _settings = settings;
    std::string why;
    auto catalogue =
        GamesCatalogue::Load(settings.catalogue.empty() ? GamesCatalogue::DefaultFile() : settings.catalogue, &why);
    if (!catalogue) {
        if (error) *error = "games service catalogue: " + why;
        return false;
    }
    _catalogue = std::move(*catalogue);
    if (settings.redisPort != 0)
        _store = RedisGamesStore::Open(settings.redisHost, settings.redisPort, &why);
    else
        _store = GamesStore::Open(settings.database, &why);
    if (!_store) {
        if (error) *error = "games service store: " + why;
        return false;
    }
    _sessions = std::make_unique<SessionTable>(std::chrono::seconds(settings.sessionSeconds), settings.maxSessions);
    _limiter = std::make_unique<RateLimiter>(settings.requestsPerSecond, settings.requestBurst);
    _http = std::make_unique<httplib::Server>();
    _http->set_payload_max_length(settings.maxBodyBytes);
    _http->set_read_timeout(settings.readTimeoutSeconds, 0);
    _http->set_write_timeout(settings.readTimeoutSeconds, 0);
    // An idle kept-alive connection holds a handler thread, and Stop waits for those: keep it short.
    _http->set_keep_alive_timeout(1);
    // Answers go out in more than one write; without this, Nagle holds the last part back until
    // the client's delayed acknowledgement, some 40 ms later.
    _http->set_tcp_nodelay(true);
    _http->set_keep_alive_max_count(1000);  // a game keeps one connection for its session
    const int threads = settings.threads > 0 ? settings.threads : 1;
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    Routes();

    int port = settings.port == 0 ? _http->bind_to_any_port(settings.bindAddress)
                                  : (_http->bind_to_port(settings.bindAddress, settings.port) ? settings.port : -1);
    if (port <= 0) {
        if (error)
            *error = "games service: cannot listen on " + settings.bindAddress + ":" + std::to_string(settings.port) +
                     " (TCP)";
        _http.reset();
        _store.reset();
        return false;
    }
    _port = static_cast<std::uint16_t>(port);
    _thread = std::thread([this] { _http->listen_after_bind(); });
    // Stop does nothing to a server whose loop has not begun, so do not return before it has.
    for (int i = 0; i < 2000 && !_http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void GamesServer::Stop() {
    if (_http) _http->stop();
    if (_thread.joinable()) _thread.join();
    _http.reset();
    _store.reset();
    _port = 0;
}

void GamesServer::Routes() {
    auto& http = *_http;
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (_limiter->Allow(ClientKey(req))) return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Retry-After", "1");
        Refuse(res, 429, "too many requests; slow down");
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;  // our own refusal
        const char* why = res.status == 404   ? "no such resource"
                          : res.status == 413 ? "the body is too long"
                          : res.status == 405 ? "method not allowed"
                                              : "bad request";
        Refuse(res, res.status, why);
        return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        engine::Log::Error("games service: a request failed with an exception");
        Refuse(res, 500, "internal error");
    });

    const std::string player = "/v1/players/([0-9a-f]{32})";
    http.Post("/v1/signin", [this](const auto& req, auto& res) { SignIn(req, res); });
    http.Post(player + "/achievements", [this](const auto& req, auto& res) { Unlock(req, res); });
    http.Get(player + "/achievements", [this](const auto& req, auto& res) { ListAchievements(req, res); });
    http.Post(player + "/scores", [this](const auto& req, auto& res) { ReportScore(req, res); });
    http.Get("/v1/leaderboards/([A-Za-z0-9_.-]{1,64})", [this](const auto& req, auto& res) { Leaderboard(req, res); });
    http.Post("/v1/analytics", [this](const auto& req, auto& res) { Analytics(req, res); });
    http.Get("/v1/version", [this](const auto& req, auto& res) { Version(req, res); });
}

std::optional<SessionTable::Player> GamesServer::Authorise(const httplib::Request& req, httplib::Response& res,
                                                           bool pathNamesPlayer) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) != 0) {
        Refuse(res, 401, "sign in first: no session token");
        return std::nullopt;
    }
    auto session = _sessions->Find(header.substr(prefix.size()));
    if (!session) {
        Refuse(res, 401, "unknown or expired session token");
        return std::nullopt;
    }
    if (pathNamesPlayer && req.matches.size() > 1 && req.matches[1].str() != session->id) {
        Refuse(res, 403, "a session may only act for its own player");
        return std::nullopt;
    }
    return session;
}

void GamesServer::SignIn(const httplib::Request& req, httplib::Response& res) {
    auto body = Body(req, res);
    if (!body) return;
    auto id = TextField(*body, "player");
    auto secret = TextField(*body, "secret");
    auto name = TextField(*body, "name");
    if (!id || id->size() != 32 || !Secrets::IsLowerHex(*id))
        return Refuse(res, 400, "\"player\" must be 32 lower-case hex digits");
    if (!secret || secret->size() < 32 || secret->size() > 128 || !Secrets::IsLowerHex(*secret))
        return Refuse(res, 400, "\"secret\" must be 32 to 128 lower-case hex digits");
    if (!name || name->empty() || name->size() > GamesServerSettings::MAX_NAME_BYTES || !PlayerName::Acceptable(*name))
        return Refuse(res, 400,
                      "\"name\" must be 1 to " + std::to_string(GamesServerSettings::MAX_NAME_BYTES) +
                          " bytes of UTF-8 with no control or format characters");
    std::int64_t row = 0;
    switch (_store->SignInPlayer(*id, Secrets::Sha256("plonkwich-device:" + *secret), *name, Now(), &row)) {
    case GamesStorage::SignIn::WrongSecret:
        return Refuse(res, 401, "the secret does not match this player");
    case GamesStorage::SignIn::Failed:
        return Refuse(res, 503, "the store is not available");
    case GamesStorage::SignIn::Created:
    case GamesStorage::SignIn::Matched:
        break;
    }
    auto token = _sessions->Open({row, *id});
    if (!token) return Refuse(res, 503, "no session could be opened");
    Answer(res, 200, json{{"token", *token}, {"expiresIn", _sessions->lifetime().count()}, {"player", *id}});
}

void GamesServer::Unlock(const httplib::Request& req, httplib::Response& res) {
    auto who = Authorise(req, res);
    if (!who) return;
    auto body = Body(req, res);
    if (!body) return;
    auto id = TextField(*body, "achievement");
    if (!id || !GamesCatalogue::ValidId(*id)) return Refuse(res, 400, "\"achievement\" must be an identifier");
    if (!_catalogue.FindAchievement(*id)) return Refuse(res, 404, "no achievement \"" + *id + "\"");
    bool isNew = false;
    auto unlocked = _store->UnlockAchievement(who->row, *id, Now(), &isNew);
    if (!unlocked) return Refuse(res, 503, "the store is not available");
    Answer(res, 200, json{{"achievement", *id}, {"unlockedAt", unlocked->at}, {"new", isNew}});
}

void GamesServer::ListAchievements(const httplib::Request& req, httplib::Response& res) {
    auto who = Authorise(req, res);
    if (!who) return;
    auto list = _store->Achievements(who->row);
    if (!list) return Refuse(res, 503, "the store is not available");
    json out = json::array();
    for (const auto& a : *list) out.push_back({{"id", a.achievement}, {"unlockedAt", a.at}});
    Answer(res, 200, json{{"achievements", out}});
}

void GamesServer::ReportScore(const httplib::Request& req, httplib::Response& res) {
    auto who = Authorise(req, res);
    if (!who) return;
    auto body = Body(req, res);
    if (!body) return;
    auto board = TextField(*body, "leaderboard");
    if (!board || !GamesCatalogue::ValidId(*board)) return Refuse(res, 400, "\"leaderboard\" must be an identifier");
    if (!_catalogue.FindLeaderboard(*board)) return Refuse(res, 404, "no leaderboard \"" + *board + "\"");
    auto score = body->find("score");
    if (score == body->end() || !score->is_number_integer())
        return Refuse(res, 400, "\"score\" must be a whole number");
    const bool inRange = score->is_number_unsigned() ? score->get<std::uint64_t>() <= GamesServerSettings::MAX_SCORE
                                                     : score->get<std::int64_t>() >= 0 &&
                                                           score->get<std::int64_t>() <= GamesServerSettings::MAX_SCORE;
    if (!inRange)
        return Refuse(res, 400, "\"score\" must be 0 to " + std::to_string(GamesServerSettings::MAX_SCORE));
    auto best = _store->ReportScore(who->row, *board, score->get<std::int64_t>(), Now());
    if (!best) return Refuse(res, 503, "the store is not available");
    Answer(res, 200, json{{"leaderboard", *board}, {"best", best->score}, {"improved", best->improved}});
}

void GamesServer::Leaderboard(const httplib::Request& req, httplib::Response& res) {
    const std::string board = req.matches[1].str();
    auto who = Authorise(req, res, false);  // the path names a board, not a player
    if (!who) return;
    if (!_catalogue.FindLeaderboard(board)) return Refuse(res, 404, "no leaderboard \"" + board + "\"");
    auto page = _store->Leaderboard(board, who->row);
    if (!page) return Refuse(res, 503, "the store is not available");
    auto row = [](const GamesStorage::Row& r) {
        return json{{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"you", r.you}};
    };
    json top = json::array();
    for (const auto& r : page->top) top.push_back(row(r));
    Answer(res, 200, json{{"leaderboard", board}, {"top", top}, {"you", page->you ? row(*page->you) : json()}});
}

void GamesServer::Analytics(const httplib::Request& req, httplib::Response& res) {
    auto who = Authorise(req, res);
    if (!who) return;
    auto body = Body(req, res);
    if (!body) return;
    std::string batchId;
    if (auto id = body->find("batch"); id != body->end()) {
        // Older clients send none; a batch with an id is stored once however often it comes.
        if (!id->is_string() || !GamesCatalogue::ValidId(id->get<std::string>()))
            return Refuse(res, 400, "\"batch\" must be an identifier");
        batchId = id->get<std::string>();
    }
    auto events = body->find("events");
    if (events == body->end() || !events->is_array() || events->empty() ||
        events->size() > _settings.maxEventsPerBatch)
        return Refuse(res, 400, "\"events\" must be a list of 1 to " + std::to_string(_settings.maxEventsPerBatch));
    std::vector<GamesStorage::Event> batch;
    for (const auto& e : *events) {
        auto name = e.is_object() ? TextField(e, "name") : std::nullopt;
        if (!name || !GamesCatalogue::ValidId(*name))
            return Refuse(res, 400, "every event must be an object with an identifier \"name\"");
        std::string text = e.dump();
        if (text.size() > _settings.maxEventBytes)
            return Refuse(res, 400, "an event is longer than " + std::to_string(_settings.maxEventBytes) + " bytes");
        batch.push_back({*name, std::move(text)});
    }
    const auto stored = _store->StoreEvents(who->row, batchId, batch, Now());
    if (stored == GamesStorage::Stored::Failed) return Refuse(res, 503, "the store is not available");
    json answer{{"stored", stored == GamesStorage::Stored::New ? batch.size() : 0}};
    if (!batchId.empty()) answer["batch"] = batchId;
    if (stored == GamesStorage::Stored::Again) answer["again"] = true;
    Answer(res, 202, answer);
}

void GamesServer::Version(const httplib::Request&, httplib::Response& res) {
    // A spreadsheet cell feed's shape: the number is the first "inputValue", followed by a comma.
    const std::string v = std::to_string(_settings.newestVersion);
    json cell = {{"inputValue", v}, {"numericValue", v + ".0"}, {"row", "1"}, {"col", "1"}};
    Answer(res, 200, json{{"feed", {{"entry", json::array({json{{"gs$cell", cell}}})}}}});
}

}  // namespace services
