// SPDX-License-Identifier: MIT
#include "platform/services/JsonLinesQueue.h"

#include <algorithm>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileReader.h"

namespace services {

using nlohmann::json;

JsonLinesQueue::JsonLinesQueue(Options options) : _options(std::move(options)) {
    _options.maxEntries = std::max<std::size_t>(_options.maxEntries, 1);
}

JsonLinesQueue::~JsonLinesQueue() {
    if (_dirty) Rewrite();
    if (_file) std::fclose(_file);
}

std::size_t JsonLinesQueue::Load(const std::function<bool(json&)>& accept) {
    if (_options.file.empty()) return 0;
    storage::AtomicFile::RemoveStaleTemporaries(_options.file);
    auto file = storage::FileReader::Read(_options.file, _options.maxEntries * (_options.maxEntryBytes + 1));
    std::size_t bad = 0, read = 0;
    if (file.status == storage::FileReader::Status::Ok) {
        std::istringstream lines(file.bytes);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            json doc = line.size() <= _options.maxEntryBytes ? json::parse(line, nullptr, false) : json();
            if (!doc.is_object() || !accept(doc)) {
                ++bad;
                continue;
            }
            const bool was = _dirty;
            _dirty = true;  // one clean copy is written below, not appended line by line
            if (Push(doc.dump())) ++read;
            _dirty = was;
        }
    } else if (file.status != storage::FileReader::Status::Missing) {
        engine::Log::Error(_options.what + ": the queue file " + _options.file.string() + " cannot be read (" +
                           file.error + "); starting an empty queue");
    }
    if (bad)
        engine::Log::Error(_options.what + ": skipped " + std::to_string(bad) + " unreadable lines of the queue file");
    // One clean copy of what is kept, then appends.
    Rewrite();
    return read;
}

bool JsonLinesQueue::Push(const std::string& text) {
    if (text.size() > _options.maxEntryBytes) {
        engine::Log::Error(_options.what + ": an entry of " + std::to_string(text.size()) +
                           " bytes is too long to keep");
        return false;
    }
    while (_entries.size() >= _options.maxEntries) {
        _entries.pop_front();
        ++_dropped;
        _dirty = true;
    }
    _entries.push_back({_nextSeq++, text});
    if (!_dirty) Append(text);
    return true;
}

void JsonLinesQueue::PopThrough(std::uint64_t seq) {
    bool changed = false;
    while (!_entries.empty() && _entries.front().seq <= seq) {
        _entries.pop_front();
        changed = true;
    }
    if (changed) Rewrite();
}

void JsonLinesQueue::Replace(std::size_t index, std::string text) {
    if (index >= _entries.size() || _entries[index].json == text) return;
    _entries[index].json = std::move(text);
    _dirty = true;
}

void JsonLinesQueue::Sync() {
    if (_dirty) Rewrite();
}

void JsonLinesQueue::Rewrite() {
    _dirty = false;
    if (_options.file.empty()) return;
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
    std::string text;
    for (const auto& e : _entries) text += e.json + "\n";
    if (!storage::AtomicFile::Write(_options.file, text))
        engine::Log::Error(_options.what + ": could not write the queue file " + _options.file.string());
}

void JsonLinesQueue::Append(const std::string& line) {
    if (_options.file.empty()) return;
    if (!_file) {
        _file = std::fopen(_options.file.c_str(), "ae");
        if (!_file) {
            engine::Log::Error(_options.what + ": could not open the queue file " + _options.file.string());
            return;
        }
    }
    // One write an entry, flushed, so what was queued survives a crash of the game.
    if (std::fputs((line + "\n").c_str(), _file) < 0 || std::fflush(_file) != 0)
        engine::Log::Error(_options.what + ": could not append to the queue file " + _options.file.string());
}

}  // namespace services
