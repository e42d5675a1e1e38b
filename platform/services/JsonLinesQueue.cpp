// SPDX-License-Identifier: MIT
#include "platform/services/JsonLinesQueue.h"

#include <algorithm>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileReader.h"

namespace services {

using nlohmann::json;

JsonLinesQueue::JsonLinesQueue(Options options) : options_(std::move(options)) {
    options_.maxEntries = std::max<std::size_t>(options_.maxEntries, 1);
}

JsonLinesQueue::~JsonLinesQueue() {
    if (dirty_) Rewrite();
    if (file_) std::fclose(file_);
}

std::size_t JsonLinesQueue::Load(const std::function<bool(json&)>& accept) {
    if (options_.file.empty()) return 0;
    storage::AtomicFile::RemoveStaleTemporaries(options_.file);
    auto file = storage::FileReader::Read(options_.file, options_.maxEntries * (options_.maxEntryBytes + 1));
    std::size_t bad = 0, read = 0;
    if (file.status == storage::FileReader::Status::Ok) {
        std::istringstream lines(file.bytes);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            json doc = line.size() <= options_.maxEntryBytes ? json::parse(line, nullptr, false) : json();
            if (!doc.is_object() || !accept(doc)) {
                ++bad;
                continue;
            }
            const bool was = dirty_;
            dirty_ = true;  // one clean copy is written below, not appended line by line
            if (Push(doc.dump())) ++read;
            dirty_ = was;
        }
    } else if (file.status != storage::FileReader::Status::Missing) {
        engine::Log::Error(options_.what + ": the queue file " + options_.file.string() + " cannot be read (" +
                           file.error + "); starting an empty queue");
    }
    if (bad)
        engine::Log::Error(options_.what + ": skipped " + std::to_string(bad) + " unreadable lines of the queue file");
    // One clean copy of what is kept, then appends.
    Rewrite();
    return read;
}

bool JsonLinesQueue::Push(const std::string& text) {
    if (text.size() > options_.maxEntryBytes) {
        engine::Log::Error(options_.what + ": an entry of " + std::to_string(text.size()) +
                           " bytes is too long to keep");
        return false;
    }
    while (entries_.size() >= options_.maxEntries) {
        entries_.pop_front();
        ++dropped_;
        dirty_ = true;
    }
    entries_.push_back({nextSeq_++, text});
    if (!dirty_) Append(text);
    return true;
}

void JsonLinesQueue::PopThrough(std::uint64_t seq) {
    bool changed = false;
    while (!entries_.empty() && entries_.front().seq <= seq) {
        entries_.pop_front();
        changed = true;
    }
    if (changed) Rewrite();
}

void JsonLinesQueue::Replace(std::size_t index, std::string text) {
    if (index >= entries_.size() || entries_[index].json == text) return;
    entries_[index].json = std::move(text);
    dirty_ = true;
}

void JsonLinesQueue::Sync() {
    if (dirty_) Rewrite();
}

void JsonLinesQueue::Rewrite() {
    dirty_ = false;
    if (options_.file.empty()) return;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::string text;
    for (const auto& e : entries_) text += e.json + "\n";
    if (!storage::AtomicFile::Write(options_.file, text))
        engine::Log::Error(options_.what + ": could not write the queue file " + options_.file.string());
}

void JsonLinesQueue::Append(const std::string& line) {
    if (options_.file.empty()) return;
    if (!file_) {
        file_ = std::fopen(options_.file.c_str(), "ae");
        if (!file_) {
            engine::Log::Error(options_.what + ": could not open the queue file " + options_.file.string());
            return;
        }
    }
    // One write an entry, flushed, so what was queued survives a crash of the game.
    if (std::fputs((line + "\n").c_str(), file_) < 0 || std::fflush(file_) != 0)
        engine::Log::Error(options_.what + ": could not append to the queue file " + options_.file.string());
}

}  // namespace services
