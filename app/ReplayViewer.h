// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "platform/engine/Replay.h"

namespace engine {
class Engine;
}
class RoundReplay;

// Plays a replay file: headless (with --summary, the game's line; the exit status says whether it
// played to the result it claims) or in a window at real speed, with pause (Space), double and
// quadruple speed (2, 4; 1 for real speed) and restart (R); Escape or closing the window leaves.
// The viewer's profile is a temporary one: watching never changes the player's.
class ReplayViewer {
public:
    explicit ReplayViewer(CommandLine options) : options_(std::move(options)) {}
    int Run();

    // What a played replay gave.
    struct Outcome {
        bool ended = false;  // the game reached its end within the replay's frames
        int refused = 0;     // inputs the round could not obey
        int score = 0;
        int height = 0;
        bool continued = false;
        // The replay plays to exactly the result it claims.
        bool Matches(const engine::Replay& r) const {
            return ended && refused == 0 && score == r.score && height == r.burgerHeight && continued == r.continued;
        }
    };
    // Plays `replay` in `engine`, whose main scene is loaded, as fast as it goes; the engine is left
    // on the game's end. `round` is the engine's recorder.
    static Outcome PlayThrough(engine::Engine& engine, RoundReplay& round, const engine::Replay& replay);
    // Frames the main scene runs before a watched game starts (its menu comes in).
    static constexpr int LEAD_IN_FRAMES = 3;
    // Exit status for a replay that cannot be played.
    static constexpr int UNPLAYABLE = 3;

private:
    int RunWindow(const engine::Replay& replay);
    int RunHeadless(const engine::Replay& replay);
    CommandLine options_;
};
