// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace services {

// A bounded first-in first-out queue of JSON objects kept in a file of one object a line, so what
// a run queued and did not deliver is delivered by the next. Each push is appended and flushed at
// once; taking entries off the front rewrites the file whole and atomically. Past `maxEntries`
// the oldest entry is dropped and counted. Used for analytics events and for score and
// achievement reports; it knows nothing of what the objects mean.
class JsonLinesQueue {
public:
    struct Options {
        std::filesystem::path file;  // empty: memory only
        std::size_t maxEntries = 1000;
        std::size_t maxEntryBytes = 4096;
        std::string what = "queue";  // for log lines: "analytics", "reports"
    };
    struct Entry {
        std::uint64_t seq;  // grows by one a push, from 1; never reused in a run
        std::string json;
    };

    explicit JsonLinesQueue(Options options);
    ~JsonLinesQueue();
    JsonLinesQueue(const JsonLinesQueue&) = delete;
    JsonLinesQueue& operator=(const JsonLinesQueue&) = delete;

    // Reads back what an earlier run left: every line that is a JSON object within the size bound
    // and that `accept` takes (it may change the object); the rest is skipped and logged. Returns
    // how many entries were read.
    std::size_t Load(const std::function<bool(nlohmann::json&)>& accept);
    // False (and logged) when the text is over the size bound.
    bool Push(const std::string& json);
    // Takes every entry up to and including `seq` off the front.
    void PopThrough(std::uint64_t seq);
    // Changes what an entry holds; the file follows at the next Sync.
    void Replace(std::size_t index, std::string json);
    // Writes the file again if drops or replacements left it behind the queue.
    void Sync();

    const std::deque<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::uint64_t dropped() const { return dropped_; }
    const Options& options() const { return options_; }

private:
    void Rewrite();
    void Append(const std::string& line);

    Options options_;
    std::deque<Entry> entries_;
    std::uint64_t nextSeq_ = 1;
    std::uint64_t dropped_ = 0;
    bool dirty_ = false;
    std::FILE* file_ = nullptr;
};

}  // namespace services
