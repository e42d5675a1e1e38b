// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/round/GameState.h"
#include "game/services/RoundRecorder.h"
#include "platform/engine/Event.h"
#include "platform/engine/Replay.h"
#include "platform/engine/Subscription.h"

namespace engine {
class Engine;
}

// A single-player game as a pure function of its replay. While it exists, every game is recorded:
// the round's generator is seeded per game from a seed of its own (kept in the replay), the
// fixed step starts afresh, and the inputs the round obeys (the start, each drop, the continue
// choice, pause and resume) take effect at a frame's start, where a playback can give them again
// at exactly the same point. A drop takes effect where the spawner looks for it (its Update),
// recorded there, given back there.
//
// Playback: Watch(replay) arms it; the next frame starts the game and then each frame takes its
// inputs from the replay instead of the player, whose own taps and buttons then do nothing.
//
// The services see it as their RoundRecorder (the decline of the continue screen, the last game's
// replay, and WatchRequested: the player asked to watch a replay file, empty: the game just played).
class RoundReplay : public RoundRecorder {
public:
    enum class Code : uint8_t {
        Drop = 1,
        Continue = 2,
        Decline = 3,
        Pause = 4,
        Resume = 5,
        Swipe = 6,   // pixels from, to (the camera's drag; after the end only)
        Resize = 7,  // the window's new width, height
        Start = 8,   // the game starts (frame 0)
    };
    // The replay's carried values, in this order.
    enum Carried : size_t { UNTIL_NEXT_KEY = 0, TUTORIAL_SHOWN = 1, CARRIED_COUNT = 2 };

    static inline RoundReplay* Instance = nullptr;
    // A recorded game has ended (its state became GameOver): its whole replay.
    static inline engine::Event<const engine::Replay&> GameRecorded;

    // `runSeed` seeds the seeds of the run's games, so a run given one seed is played again alike.
    RoundReplay(engine::Engine& engine, uint32_t runSeed);
    ~RoundReplay();
    RoundReplay(const RoundReplay&) = delete;
    RoundReplay& operator=(const RoundReplay&) = delete;

    // The game's side. Each returns whether the caller should act at once itself (no game is
    // recorded or played, or the engine is between frames); otherwise the input waits for the
    // next frame's start, where it is recorded and obeyed.
    bool RequestStart();
    bool RequestContinue();
    bool RequestDecline() override;
    bool RequestPause(bool paused);
    // Whether the game is paused once the inputs waiting now have taken effect.
    bool PausedAfterRequests(bool pausedNow) const;
    // The spawner's drop: recorded while recording; while playing, whether this frame's replay
    // holds one (the player's own taps then do nothing).
    bool TakeDrop(bool playerTapped);
    void NoteSwipe(float fromY, float toY);

    // Playback. The replay must be of this simulation (the caller checks).
    void Watch(engine::Replay replay);
    bool playing() const { return _watching.has_value(); }
    bool recording() const { return _active && !_watching; }
    // A game is under way (recorded or played).
    bool active() const { return _active; }
    // The frame of the game now running (0 at its start).
    uint32_t frame() const { return _frame; }
    // While playing: frames of the replay not yet run, and whether it has run out.
    const engine::Replay* watched() const { return _watching ? &*_watching : nullptr; }
    bool finished() const { return _finished; }
    // Inputs of a played replay the round could not obey (a damaged or forged replay).
    int refusedInputs() const { return _refused; }
    // The last game recorded or played to its end.
    const engine::Replay* last() const override { return _last ? &*_last : nullptr; }
    // Why the last game has no replay (a frame out of bounds, too long...), or empty.
    const std::string& lastError() const { return _lastError; }

private:
    void FrameStart();
    void OnStateChanged(GameState state);
    void BeginGame();
    void EndGame(bool finished);
    void Note(Code code, int argCount = 0, int32_t a = 0, int32_t b = 0);
    void Apply(Code code, const engine::Replay::Input& input);
    bool Deferred() const;

    engine::Engine& _engine;
    int _hook = 0;
    std::mt19937 _seeds;
    std::vector<Code> _pending;
    bool _pendingPause = false;

    bool _active = false;
    bool _finished = false;
    uint32_t _frame = 0;
    bool _startedThisTick = false;
    engine::Replay _record;
    std::optional<engine::Replay> _watching;
    size_t _nextInput = 0;
    bool _dropDue = false;
    int _refused = 0;
    int _lastWidth = 0, _lastHeight = 0;
    std::optional<engine::Replay> _last;
    std::string _lastError;
    engine::Subscription _stateChanged;
};
