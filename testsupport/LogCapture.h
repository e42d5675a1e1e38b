// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

// Collects log lines for the lifetime of the object, so a test can tell how many errors a bad
// file produced. Lines may come from other threads (a server under test); read `errors` and
// `infos` once those threads are done, or count through `Count` while they run.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetSink([this](engine::Log::Level level, std::string_view line) {
            std::lock_guard lock(mutex_);
            (level == engine::Log::Level::Error ? errors : infos).emplace_back(line);
        });
    }
    ~LogCapture() { engine::Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines of either level that contain `text`.
    int Count(std::string_view text) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto* lines : {&errors, &infos})
            for (const auto& l : *lines) n += l.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::string> errors;
    std::vector<std::string> infos;

private:
    std::mutex mutex_;
};
