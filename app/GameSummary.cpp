// SPDX-License-Identifier: MIT
#include "app/GameSummary.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "game/progression/SaveManager.h"
#include "game/round/GameManager.h"
#include "game/round/RoundReplay.h"
#include "game/round/ScoreManager.h"
#include "game/shared/TypeNames.h"
#include "platform/engine/Required.h"

GameSummary::GameSummary(Writer writer, std::function<std::string()> replayPath)
    : writer_(std::move(writer)), replayPath_(std::move(replayPath)) {
    stateChanged_ = GameManager::OnStateChanged.Subscribe(this, &GameSummary::OnStateChanged);
}

void GameSummary::OnStateChanged(GameState state) {
    if (state != GameState::GameOver || !engine::Require<GameManager>()) return;
    GameManager& gm = *GameManager::Instance;
    ++finished_;
    nlohmann::ordered_json line;
    line["game"] = finished_;
    line["score"] = gm.score;
    // Raised before the end of the game is built: the height is the one the board will get.
    line["height"] = gm.BurgerHeightNow();
    line["lost"] = true;  // a single-player game only ends when an ingredient is lost
    line["continued"] = gm.UsedContinue;
    if (engine::Require<ScoreManager>()) line["burger"] = ScoreManager::Instance->CurrentScoreLevel.BurgerName;
    // A watched game's line is the round's own: the profile is the viewer's, not the player's.
    // No recorder in some test runs of the summary: the app makes it.
    const bool watched = RoundReplay::Instance && RoundReplay::Instance->playing();
    // The finished game's replay file; none (null) when the game could not be kept as one.
    if (replayPath_) {
        const bool kept = !engine::Require<RoundReplay>() || RoundReplay::Instance->last();
        const std::string path = kept ? replayPath_() : std::string();
        line["replay"] = path.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(path);
    }
    if (engine::Require<SaveManager>() && !watched) {
        const Models::SaveData& profile = SaveManager::Instance->SaveData;
        line["keys"] = profile.Keys;
        // Pairs owned (an entry listed twice counts once) and the skin each ingredient wears.
        std::set<std::pair<int, int>> owned;
        for (const auto& u : profile.UnlockedIngredients)
            owned.insert({static_cast<int>(u.Type), static_cast<int>(u.Skin)});
        line["owned"] = owned.size();
        nlohmann::ordered_json equipped = nlohmann::ordered_json::object();
        for (const auto& e : profile.SelectedIngredients)
            equipped[std::string(SharedLibrary::TypeNames::Of(e.Type))] =
                std::string(SharedLibrary::TypeNames::Of(e.Skin));
        line["equipped"] = equipped;
    }
    writer_(line.dump());
}
