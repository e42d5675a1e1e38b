// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/services/GamesService.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

// Our own leaderboards screen: both boards, each with its top ten by nickname and the player's
// own rank and score, read from the games service each time the screen opens. Tapping a line of
// a top ten watches that burger's game (the service keeps the replay of every best).
class LeaderboardsScreen : public engine::Behaviour<LeaderboardsScreen> {
public:
    struct Line {
        engine::Ref<engine::Text> rank, name, score;
        engine::Ref<engine::SceneObject> highlight;  // shown on the player's own line
    };
    struct Board {
        std::string id;
        std::vector<Line> top;  // ten lines
        Line you;
        engine::Ref<engine::Text> notice;  // loading, empty board, or no answer
    };
    std::vector<Board> _boards;

    static constexpr const char* LOADING = "Loading...";
    static constexpr const char* EMPTY = "No scores yet. Be the first!";
    static constexpr const char* UNREACHABLE = "The games service did not answer.";

    void Show();
    void Hide();
    // A line of a board's top was tapped: its burger's replay, fetched and watched.
    void Watch(std::size_t board, int position);

private:
    void Fill(Board& board, bool ok, const services::GamesService::LeaderboardPage& page);
    int _request = 0;
};
