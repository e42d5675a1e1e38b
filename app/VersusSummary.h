// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Subscription.h"

struct VersusMatchResult;

// Watches for finished versus matches and writes one JSON line for each (rounds, both halves'
// results, whether the opponent left, the win streak), for scripts and the bot's reports.
class VersusSummary {
public:
    using Writer = std::function<void(const std::string& line)>;

    explicit VersusSummary(Writer writer);
    VersusSummary(const VersusSummary&) = delete;
    VersusSummary& operator=(const VersusSummary&) = delete;

    int finishedMatches() const { return finished_; }

    // The line of one match.
    static std::string Line(int match, const VersusMatchResult& result);

private:
    void OnMatchEnded(const VersusMatchResult& result);

    Writer writer_;
    int finished_ = 0;
    engine::Subscription matchEnded_;
};
