// SPDX-License-Identifier: MIT
#include "platform/services/QueuedAnalyticsClient.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/services/GamesService.h"
#include "platform/services/games/Secrets.h"

namespace services {

using nlohmann::json;

namespace {

JsonLinesQueue::Options QueueOptions(const QueuedAnalyticsClient::Options& o) {
    return {.file = o.queueFile,
            .maxEntries = o.maxQueued,
            .maxEntryBytes = QueuedAnalyticsClient::MAX_EVENT_BYTES,
            .what = "analytics"};
}

}  // namespace

QueuedAnalyticsClient::QueuedAnalyticsClient(Options options)
    : _options(std::move(options)), _queue(QueueOptions(_options)) {
    _options.batchSize = std::max<std::size_t>(_options.batchSize, 1);
}

QueuedAnalyticsClient::~QueuedAnalyticsClient() {
    *_alive = false;
}

void QueuedAnalyticsClient::Initialize() {
    // Events an earlier run had in a batch come back with its id, so that batch keeps it.
    std::string frontBatch;
    bool front = true;
    const std::size_t read = _queue.Load([&](json& doc) {
        if (!doc.contains("name") || !doc["name"].is_string()) return false;
        std::string batch;
        if (auto it = doc.find(BATCH_KEY); it != doc.end()) {
            if (it->is_string()) batch = it->get<std::string>();
            doc.erase(BATCH_KEY);
        }
        if (front && !batch.empty() && (frontBatch.empty() || batch == frontBatch)) {
            frontBatch = batch;
            _batch = {batch, _queue.entries().empty() ? 1 : _queue.entries().back().seq + 1};
        } else {
            front = false;
        }
        return true;
    });
    if (_batch.id.empty() || _queue.empty()) _batch = {};
    else FormBatch();  // writes the id back to the file
    if (read) engine::Log::Info("analytics: " + std::to_string(read) + " events left by an earlier run");
}

void QueuedAnalyticsClient::NewDesignEvent(const std::string& eventName) {
    Enqueue(json{{"name", "design"}, {"event", eventName}, {"at", UnixTime()}}.dump());
}

void QueuedAnalyticsClient::NewDesignEvent(const std::string& eventName, float value) {
    json v = std::isfinite(value) ? json(value) : json(nullptr);
    Enqueue(json{{"name", "design"}, {"event", eventName}, {"value", v}, {"at", UnixTime()}}.dump());
}

void QueuedAnalyticsClient::NewProgressionEvent(ProgressionStatus status, const std::string& progression,
                                                std::int32_t score) {
    const char* word = status == ProgressionStatus::Complete ? "complete"
                       : status == ProgressionStatus::Start  ? "start"
                                                             : "fail";
    Enqueue(json{{"name", "progression"},
                 {"status", word},
                 {"progression", progression},
                 {"score", score},
                 {"at", UnixTime()}}
                .dump());
}

void QueuedAnalyticsClient::Enqueue(const std::string& text) {
    // Dropping an event of the batch that is out is fine: if that batch is taken, it was sent.
    _queue.Push(text);
}

// The front events up to the batch size (or those of the batch already formed) carry its id in
// the file, so a later run sends them under the same id.
void QueuedAnalyticsClient::FormBatch() {
    if (_batch.id.empty()) {
        auto id = Secrets::RandomHex(16);
        if (!id) return;  // no random source: tried again at the next send
        std::size_t count = std::min(_options.batchSize, _queue.size());
        _batch = {*id, _queue.entries()[count - 1].seq};
    }
    const auto& entries = _queue.entries();
    for (std::size_t i = 0; i < entries.size() && entries[i].seq <= _batch.upTo; ++i) {
        json doc = json::parse(entries[i].json, nullptr, false);
        if (!doc.is_object()) continue;
        doc[BATCH_KEY] = _batch.id;
        _queue.Replace(i, doc.dump());
    }
    _queue.Sync();
}

void QueuedAnalyticsClient::Poll() {
    if (_queue.dropped() != _droppedLogged) {
        engine::Log::Info("analytics: the queue is full; " + std::to_string(_queue.dropped()) +
                          " oldest events dropped so far");
        _droppedLogged = _queue.dropped();
    }
    _queue.Sync();
    GamesService* service = _options.service ? _options.service : GamesService::Current();
    // A batch refused while signed out goes as soon as the service has signed in, not after the
    // back-off it had reached by then.
    if (service && _failedSignedOut && service->IsAuthenticated()) {
        _failedSignedOut = false;
        _failures = 0;
        _nextTry = {};
    }
    if (_inFlight || _queue.empty() || _options.now() < _nextTry) return;
    if (!service) {
        Sent(false, 0, "there is no games service");
        return;
    }
    // The batch's events that are still queued (a full queue may have dropped some of them).
    if (!_batch.id.empty() && _queue.entries().front().seq > _batch.upTo) _batch = {};
    FormBatch();
    if (_batch.id.empty()) {
        Sent(false, 0, "no batch id could be made");
        return;
    }
    std::vector<std::string> events;
    for (const auto& e : _queue.entries()) {
        if (e.seq > _batch.upTo) break;
        json doc = json::parse(e.json, nullptr, false);
        if (!doc.is_object()) continue;
        doc.erase(BATCH_KEY);
        events.push_back(doc.dump());
    }
    _inFlight = true;
    std::weak_ptr<bool> alive = _alive;
    const std::size_t count = events.size();
    const bool signedIn = service->IsAuthenticated();
    service->SubmitEvents(_batch.id, events, [this, alive, count, signedIn](bool ok) {
        if (auto a = alive.lock(); !a || !*a) return;
        _failedSignedOut = !ok && !signedIn;
        Sent(ok, count, "the games service did not take them");
    });
}

void QueuedAnalyticsClient::SendNow() {
    _nextTry = {};
}

bool QueuedAnalyticsClient::Delivering() const {
    return _inFlight || (!_queue.empty() && _options.now() >= _nextTry);
}

void QueuedAnalyticsClient::Sent(bool ok, std::size_t count, const char* why) {
    _inFlight = false;
    if (!ok) {
        ++_failures;
        auto delay = _options.firstRetry * (1LL << std::min(_failures - 1, 20));
        delay = std::min<std::chrono::milliseconds>(delay, _options.maxRetry);
        _nextTry = _options.now() + delay;
        engine::Log::Info("analytics: " + std::to_string(count) + " events not sent (" + why + "); " +
                          std::to_string(_queue.size()) + " kept, next try in " +
                          std::to_string(delay.count() / 1000.0).substr(0, 5) + " s");
        return;
    }
    _failures = 0;
    _nextTry = {};
    const std::uint64_t upTo = _batch.upTo;
    _batch = {};
    _queue.PopThrough(upTo);
}

std::int64_t QueuedAnalyticsClient::UnixTime() const {
    if (_options.unixTime) return _options.unixTime();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace services
