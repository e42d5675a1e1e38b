// SPDX-License-Identifier: MIT
#include "app/VersusSummary.h"

#include <nlohmann/json.hpp>

#include "game/versus/MultiplayerManager.h"

VersusSummary::VersusSummary(Writer writer) : writer_(std::move(writer)) {
    matchEnded_ = MultiplayerManager::OnMatchEnded.Subscribe(this, &VersusSummary::OnMatchEnded);
}

std::string VersusSummary::Line(int match, const VersusMatchResult& result) {
    nlohmann::ordered_json line;
    line["match"] = match;
    line["mode"] = result.friendMatch ? "friend" : "random";
    line["rounds"] = result.rounds;
    line["you"] = result.you;
    line["opponent"] = result.opponent;
    line["disconnected"] = result.disconnected;
    line["connection_lost"] = result.connectionLost;
    line["win_streak"] = result.winStreak;
    return line.dump();
}

void VersusSummary::OnMatchEnded(const VersusMatchResult& result) {
    ++finished_;
    writer_(Line(finished_, result));
}
