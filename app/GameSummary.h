// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/round/GameState.h"
#include "platform/engine/Subscription.h"

// Watches for finished games and writes one JSON line for each (score, height, burger, keys...),
// for scripts and the bot's reports.
class GameSummary {
public:
    using Writer = std::function<void(const std::string& line)>;

    // `replayPath` names the finished game's replay file (asked once the game has ended).
    explicit GameSummary(Writer writer, std::function<std::string()> replayPath = {});
    GameSummary(const GameSummary&) = delete;
    GameSummary& operator=(const GameSummary&) = delete;

    int finishedGames() const { return finished_; }

private:
    void OnStateChanged(GameState state);

    Writer writer_;
    std::function<std::string()> replayPath_;
    int finished_ = 0;
    engine::Subscription stateChanged_;
};
