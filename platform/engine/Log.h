// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Two levels, as the game needs: information for traces, error for the quoted failure lines.
class Log {
public:
    enum class Level { Info, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view message);
    static void Error(std::string_view message);

    // Replaces the stderr sink (tests capture lines); pass nullptr to restore stderr.
    static void SetSink(Sink sink);
    // Silences information lines (errors still go out); used by quiet headless runs.
    static void SetInfoEnabled(bool enabled);
};

}  // namespace engine
