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
    : options_(std::move(options)), queue_(QueueOptions(options_)) {
    options_.batchSize = std::max<std::size_t>(options_.batchSize, 1);
}

QueuedAnalyticsClient::~QueuedAnalyticsClient() {
    *alive_ = false;
}

void QueuedAnalyticsClient::Initialize() {
    // Events an earlier run had in a batch come back with its id, so that batch keeps it.
    std::string frontBatch;
    bool front = true;
    const std::size_t read = queue_.Load([&](json& doc) {
        if (!doc.contains("name") || !doc["name"].is_string()) return false;
        std::string batch;
        if (auto it = doc.find(BATCH_KEY); it != doc.end()) {
            if (it->is_string()) batch = it->get<std::string>();
            doc.erase(BATCH_KEY);
        }
        if (front && !batch.empty() && (frontBatch.empty() || batch == frontBatch)) {
            frontBatch = batch;
            batch_ = {batch, queue_.entries().empty() ? 1 : queue_.entries().back().seq + 1};
        } else {
            front = false;
        }
        return true;
    });
    if (batch_.id.empty() || queue_.empty()) batch_ = {};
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
    queue_.Push(text);
}

// The front events up to the batch size (or those of the batch already formed) carry its id in
// the file, so a later run sends them under the same id.
void QueuedAnalyticsClient::FormBatch() {
    if (batch_.id.empty()) {
        auto id = Secrets::RandomHex(16);
        if (!id) return;  // no random source: tried again at the next send
        std::size_t count = std::min(options_.batchSize, queue_.size());
        batch_ = {*id, queue_.entries()[count - 1].seq};
    }
    const auto& entries = queue_.entries();
    for (std::size_t i = 0; i < entries.size() && entries[i].seq <= batch_.upTo; ++i) {
        json doc = json::parse(entries[i].json, nullptr, false);
        if (!doc.is_object()) continue;
        doc[BATCH_KEY] = batch_.id;
        queue_.Replace(i, doc.dump());
    }
    queue_.Sync();
}

void QueuedAnalyticsClient::Poll() {
    if (queue_.dropped() != droppedLogged_) {
        engine::Log::Info("analytics: the queue is full; " + std::to_string(queue_.dropped()) +
                          " oldest events dropped so far");
        droppedLogged_ = queue_.dropped();
    }
    queue_.Sync();
    GamesService* service = options_.service ? options_.service : GamesService::Current();
    // A batch refused while signed out goes as soon as the service has signed in, not after the
    // back-off it had reached by then.
    if (service && failedSignedOut_ && service->IsAuthenticated()) {
        failedSignedOut_ = false;
        failures_ = 0;
        nextTry_ = {};
    }
    if (inFlight_ || queue_.empty() || options_.now() < nextTry_) return;
    if (!service) {
        Sent(false, 0, "there is no games service");
        return;
    }
    // The batch's events that are still queued (a full queue may have dropped some of them).
    if (!batch_.id.empty() && queue_.entries().front().seq > batch_.upTo) batch_ = {};
    FormBatch();
    if (batch_.id.empty()) {
        Sent(false, 0, "no batch id could be made");
        return;
    }
    std::vector<std::string> events;
    for (const auto& e : queue_.entries()) {
        if (e.seq > batch_.upTo) break;
        json doc = json::parse(e.json, nullptr, false);
        if (!doc.is_object()) continue;
        doc.erase(BATCH_KEY);
        events.push_back(doc.dump());
    }
    inFlight_ = true;
    std::weak_ptr<bool> alive = alive_;
    const std::size_t count = events.size();
    const bool signedIn = service->IsAuthenticated();
    service->SubmitEvents(batch_.id, events, [this, alive, count, signedIn](bool ok) {
        if (auto a = alive.lock(); !a || !*a) return;
        failedSignedOut_ = !ok && !signedIn;
        Sent(ok, count, "the games service did not take them");
    });
}

void QueuedAnalyticsClient::SendNow() {
    nextTry_ = {};
}

bool QueuedAnalyticsClient::Delivering() const {
    return inFlight_ || (!queue_.empty() && options_.now() >= nextTry_);
}

void QueuedAnalyticsClient::Sent(bool ok, std::size_t count, const char* why) {
    inFlight_ = false;
    if (!ok) {
        ++failures_;
        auto delay = options_.firstRetry * (1LL << std::min(failures_ - 1, 20));
        delay = std::min<std::chrono::milliseconds>(delay, options_.maxRetry);
        nextTry_ = options_.now() + delay;
        engine::Log::Info("analytics: " + std::to_string(count) + " events not sent (" + why + "); " +
                          std::to_string(queue_.size()) + " kept, next try in " +
                          std::to_string(delay.count() / 1000.0).substr(0, 5) + " s");
        return;
    }
    failures_ = 0;
    nextTry_ = {};
    const std::uint64_t upTo = batch_.upTo;
    batch_ = {};
    queue_.PopThrough(upTo);
}

std::int64_t QueuedAnalyticsClient::UnixTime() const {
    if (options_.unixTime) return options_.unixTime();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace services
