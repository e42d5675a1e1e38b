// SPDX-License-Identifier: MIT
#include "app/GameSummary.h"

#include <nlohmann/json.hpp>

#include "game/progression/SaveManager.h"
#include "game/round/GameManager.h"

GameSummary::GameSummary(Writer writer) : writer_(std::move(writer)) {
    GameManager::OnStateChanged.Subscribe(this, &GameSummary::OnStateChanged);
}

GameSummary::~GameSummary() {
    GameManager::OnStateChanged.Unsubscribe(this);
}

void GameSummary::OnStateChanged(GameState state) {
    if (state != GameState::GameOver || !GameManager::Instance) return;
    GameManager& gm = *GameManager::Instance;
    ++finished_;
    nlohmann::ordered_json line;
    line["game"] = finished_;
    line["score"] = gm.score;
    // Raised before the end of the game is built: the height is the one the board will get.
    line["height"] = gm.BurgerHeightNow();
    line["lost"] = true;  // a single-player game only ends when an ingredient is lost
    line["continued"] = gm.UsedContinue;
    if (gm.Links.CurrentScoreLevel) line["burger"] = gm.Links.CurrentScoreLevel().BurgerName;
    if (SaveManager::Instance) line["keys"] = SaveManager::Instance->SaveData.Keys;
    writer_(line.dump());
}
