// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/AnalyticsClient.h"
#include "platform/services/JsonLinesQueue.h"

namespace services {

class GamesService;

// The game's analytics client: each event is queued in memory and appended to a queue file in the
// data directory at once, so events of a run that ends early are sent by the next one. Poll sends
// the oldest events in batches to the games service, one batch at a time, and retries a batch the
// service did not take with a doubling back-off. The queue is bounded: past `maxQueued` the
// oldest event is dropped and counted. Nothing here waits on the network.
//
// Events go out as JSON objects whose "name" is their kind ("design" or "progression"), as the
// service wants an identifier there; a design event's own name is under "event".
//
// Each batch has an id, kept with its events in the queue file until the service has taken it;
// a batch sent again (its answer was late or lost, or the game quit before it came) carries the
// same id, and the service stores a batch once.
class QueuedAnalyticsClient final : public AnalyticsClient {
public:
    using Clock = std::chrono::steady_clock;
    struct Options {
        std::filesystem::path queueFile;  // empty: memory only
        std::size_t maxQueued = 5000;
        std::size_t batchSize = 50;
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds maxRetry{300'000};
        // The service to send to; none: GamesService::Current() at each try.
        GamesService* service = nullptr;
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
        std::function<std::int64_t()> unixTime;  // seconds since 1970; none: the system clock
    };
    static constexpr const char* QUEUE_FILE = "analytics-queue.jsonl";
    static constexpr std::size_t MAX_EVENT_BYTES = 4096;

    explicit QueuedAnalyticsClient(Options options);
    ~QueuedAnalyticsClient() override;

    // Reads back what an earlier run left in the queue file.
    void Initialize() override;
    void NewDesignEvent(const std::string& eventName) override;
    void NewDesignEvent(const std::string& eventName, float value) override;
    void NewProgressionEvent(ProgressionStatus status, const std::string& progression, std::int32_t score) override;
    void Poll() override;
    void SendNow() override;
    bool Delivering() const override;

    std::size_t queued() const { return queue_.size(); }
    std::uint64_t dropped() const { return queue_.dropped(); }
    bool sending() const { return inFlight_; }
    // The id of the batch being sent or to be sent again; empty when none is formed.
    const std::string& batchId() const { return batch_.id; }

    // The queue file's key for the batch an event belongs to; never sent.
    static constexpr const char* BATCH_KEY = "_batch";

private:
    struct Batch {
        std::string id;
        std::uint64_t upTo = 0;  // last sequence number in it
    };
    void Enqueue(const std::string& json);
    void FormBatch();
    void Sent(bool ok, std::size_t count, const char* why);
    std::int64_t UnixTime() const;

    Options options_;
    JsonLinesQueue queue_;
    Batch batch_;
    bool inFlight_ = false;
    bool failedSignedOut_ = false;  // the last batch was refused while the service was signed out
    std::uint64_t droppedLogged_ = 0;
    int failures_ = 0;
    Clock::time_point nextTry_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services
