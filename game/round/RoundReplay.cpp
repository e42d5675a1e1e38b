// SPDX-License-Identifier: MIT
#include "game/round/RoundReplay.h"

#include <cmath>

#include "game/progression/SaveManager.h"
#include "game/round/GameManager.h"
#include "game/round/SwipeManager.h"
#include "game/services/AdManager2.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/ReplayCodec.h"
#include "platform/engine/Required.h"
#include "platform/engine/SimulationIdentity.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Screen.h"

using engine::Replay;
using engine::ReplayCodec;

namespace {

// Set while the replay itself gives an input: the game then acts at once.
bool gApplying = false;

struct Applying {
    Applying() { gApplying = true; }
    ~Applying() { gApplying = false; }
};

}  // namespace

RoundReplay::RoundReplay(engine::Engine& engine, uint32_t runSeed) : _engine(engine), _seeds(runSeed) {
    Instance = this;
    RoundRecorder::Instance = this;
    _hook = _engine.AddHook(engine::Engine::Phase::FrameStart, [this](float) { FrameStart(); });
    _stateChanged = GameManager::OnStateChanged.Subscribe(this, &RoundReplay::OnStateChanged);
}

RoundReplay::~RoundReplay() {
    _engine.RemoveHook(_hook);
    if (Instance == this) Instance = nullptr;
    if (RoundRecorder::Instance == this) RoundRecorder::Instance = nullptr;
}

bool RoundReplay::Deferred() const {
    return !gApplying;
}

bool RoundReplay::RequestStart() {
    if (gApplying) {
        BeginGame();
        return true;
    }
    // While watching, the game starts from the replay, never from the player's buttons.
    if (!_watching) _pending.push_back(Code::Start);
    return false;
}

bool RoundReplay::RequestContinue() {
    if (!_active || gApplying) return true;
    if (!_watching) _pending.push_back(Code::Continue);
    return false;
}

bool RoundReplay::RequestDecline() {
    if (!_active || gApplying) return true;
    if (!_watching) _pending.push_back(Code::Decline);
    return false;
}

bool RoundReplay::RequestPause(bool paused) {
    if (!_active || gApplying) return true;
    if (!_watching) _pending.push_back(paused ? Code::Pause : Code::Resume);
    return false;
}

bool RoundReplay::PausedAfterRequests(bool pausedNow) const {
    for (Code c : _pending) {
        if (c == Code::Pause) pausedNow = true;
        if (c == Code::Resume) pausedNow = false;
    }
    return pausedNow;
}

bool RoundReplay::TakeDrop(bool playerTapped) {
    if (_watching) {
        bool due = _dropDue;
        _dropDue = false;
        return due;
    }
    if (playerTapped && _active) Note(Code::Drop);
    return playerTapped;
}

void RoundReplay::NoteSwipe(float fromY, float toY) {
    if (recording()) Note(Code::Swipe, 2, static_cast<int32_t>(std::lround(fromY)), static_cast<int32_t>(std::lround(toY)));
}

void RoundReplay::Watch(Replay replay) {
    _watching = std::move(replay);
    _active = false;
    _finished = false;
    _pending.clear();
}

void RoundReplay::Note(Code code, int argCount, int32_t a, int32_t b) {
    if (!_lastError.empty()) return;
    if (_record.inputs.size() >= ReplayCodec::MAX_INPUTS) {
        _lastError = "the game had more inputs than a replay keeps";
        return;
    }
    Replay::Input input;
    input.frame = _frame;
    input.code = static_cast<uint8_t>(code);
    input.argCount = static_cast<uint8_t>(argCount);
    input.args = {argCount > 0 ? a : 0, argCount > 1 ? b : 0};
    _record.inputs.push_back(input);
}

void RoundReplay::BeginGame() {
    _active = true;
    _finished = false;
    _frame = 0;
    _startedThisTick = true;
    _refused = 0;
    _nextInput = 0;
    _dropDue = false;
    Models::SaveData* profile = engine::Require<SaveManager>() ? &SaveManager::Instance->SaveData : nullptr;
    if (_watching) {
        const auto& carried = _watching->carried;
        if (profile && carried.size() > UNTIL_NEXT_KEY) profile->IngredientsUntilNextKey = carried[UNTIL_NEXT_KEY];
        if (carried.size() > TUTORIAL_SHOWN) GameManager::hasShownTutorial = carried[TUTORIAL_SHOWN] != 0;
        engine::Random::InitState(_watching->seed);
    } else {
        _lastError.clear();
        _record = {};
        _record.release = static_cast<uint32_t>(std::stoul(PLONKWICH_VERSION));
        _record.simulation = engine::SimulationIdentity::Id();
        _record.seed = static_cast<uint32_t>(_seeds());
        _record.width = static_cast<uint16_t>(std::clamp(engine::Screen::width, ReplayCodec::MIN_SIDE, ReplayCodec::MAX_SIDE));
        _record.height = static_cast<uint16_t>(std::clamp(engine::Screen::height, ReplayCodec::MIN_SIDE, ReplayCodec::MAX_SIDE));
        _record.carried.resize(CARRIED_COUNT);
        _record.carried[UNTIL_NEXT_KEY] = profile ? profile->IngredientsUntilNextKey : 0;
        _record.carried[TUTORIAL_SHOWN] = GameManager::hasShownTutorial ? 1 : 0;
        engine::Random::InitState(_record.seed);
    }
    _lastWidth = engine::Screen::width;
    _lastHeight = engine::Screen::height;
    _engine.ResetFixedStep();
}

void RoundReplay::FrameStart() {
    Applying applying;
    // The start first: it is this frame's, frame 0 of the game.
    bool starting = false;
    if (_watching && !_active && !_finished) {
        starting = true;
    } else if (!_watching && !_pending.empty() && _pending.front() == Code::Start) {
        _pending.erase(_pending.begin());
        starting = true;
    }
    if (starting && engine::Require<GameManager>()) {
        GameManager::Instance->Play();
        _startedThisTick = true;
    }
    if (!_active) {
        // Anything asked for outside a game acts at once (a new game's start waits its turn).
        std::erase_if(_pending, [](Code c) { return c != Code::Start; });
        return;
    }
    if (!_startedThisTick) ++_frame;
    _startedThisTick = false;
    // Once the last game's burger is gone (destroyed at the end of the start's frame), the physics
    // world is made afresh: what it held before this game plays no part in it.
    if (_frame == 1) engine::PhysicsWorld::Get().Rebuild();

    if (_watching) {
        if (_dropDue) ++_refused;  // a drop the round was never ready for
        _dropDue = false;
        const Replay& r = *_watching;
        if (_frame >= r.deltas.size()) {
            // The replay ended before its game did.
            ++_refused;
            EndGame(false);
            return;
        }
        while (_nextInput < r.inputs.size() && r.inputs[_nextInput].frame <= _frame) {
            const Replay::Input& in = r.inputs[_nextInput++];
            Apply(static_cast<Code>(in.code), in);
        }
        return;
    }

    // Recording.
    if (_lastError.empty()) {
        const float dt = engine::Time::unscaledDeltaTime;
        if (!(dt >= ReplayCodec::MIN_DELTA && dt <= ReplayCodec::MAX_DELTA))
            _lastError = "a frame of the game lasted " + std::to_string(dt) + " s, beyond what a replay keeps";
        else if (_record.deltas.size() >= ReplayCodec::MAX_FRAMES)
            _lastError = "the game ran longer than a replay keeps";
        else
            _record.deltas.push_back(dt);
    }
    if (engine::Screen::width != _lastWidth || engine::Screen::height != _lastHeight) {
        _lastWidth = engine::Screen::width;
        _lastHeight = engine::Screen::height;
        Note(Code::Resize, 2, _lastWidth, _lastHeight);
    }
    std::vector<Code> due;
    due.swap(_pending);
    for (Code c : due) {
        if (c == Code::Start) {
            _pending.push_back(c);  // asked for during a game: after it
            continue;
        }
        Replay::Input in;
        in.code = static_cast<uint8_t>(c);
        Apply(c, in);
        if (!_active) break;
    }
}

void RoundReplay::Apply(Code code, const Replay::Input& input) {
    GameManager* game = GameManager::Instance;
    const bool inContinue = game && game->State == GameState::Continue;
    const bool paused = engine::Time::timeScale == 0;
    bool obeyed = true;
    switch (code) {
        case Code::Drop:
            if (_watching) _dropDue = true;
            return;  // the spawner takes it in its Update
        case Code::Continue:
            if ((obeyed = inContinue)) {
                if (recording()) Note(code);
                game->ContinuePressed();
            }
            break;
        case Code::Decline:
            if ((obeyed = inContinue && engine::Require<AdManager2>())) {
                if (recording()) Note(code);
                AdManager2::Instance->NoThanksClicked();
            }
            break;
        case Code::Pause:
        case Code::Resume:
            if ((obeyed = game && paused != (code == Code::Pause))) {
                if (recording()) Note(code);
                game->SetPaused(code == Code::Pause);
            }
            break;
        case Code::Swipe:
            if ((obeyed = input.argCount == 2))
                SwipeManager::OnVerticalSwipe.Raise(
                    SwipeData{{0, static_cast<float>(input.args[0])},
                              {0, static_cast<float>(input.args[1])},
                              input.args[0] > input.args[1] ? SwipeDirection::Up : SwipeDirection::Down});
            break;
        case Code::Resize:
            if ((obeyed = input.argCount == 2 && input.args[0] >= ReplayCodec::MIN_SIDE &&
                          input.args[0] <= ReplayCodec::MAX_SIDE && input.args[1] >= ReplayCodec::MIN_SIDE &&
                          input.args[1] <= ReplayCodec::MAX_SIDE)) {
                engine::Screen::width = input.args[0];
                engine::Screen::height = input.args[1];
            }
            break;
        case Code::Start:
        default:
            obeyed = false;
            break;
    }
    // A recorded input the round was not ready for: a live one is simply dropped, a replayed one
    // shows the replay does not fit its game.
    if (!obeyed && _watching) ++_refused;
}

void RoundReplay::OnStateChanged(GameState state) {
    if (!_active) return;
    if (state == GameState::GameOver) EndGame(true);
    else if (state == GameState::MainMenu) EndGame(false);
}

void RoundReplay::EndGame(bool finished) {
    _active = false;
    _pending.clear();
    GameManager* game = GameManager::Instance;
    if (_watching) {
        _finished = true;
        // Ended before the replay's last frame: the inputs after it were never obeyed.
        if (!finished || _frame + 1 != _watching->deltas.size()) ++_refused;
        if (finished && game) {
            Replay played = *_watching;
            played.score = game->score;
            played.burgerHeight = static_cast<int32_t>(game->BurgerHeightNow());
            played.continued = game->UsedContinue;
            _last = std::move(played);
        } else {
            _last.reset();
        }
        return;
    }
    if (!finished) return;  // left for the menu: no finished game, no replay
    if (!_lastError.empty()) {
        engine::Log::Error("replay: " + _lastError + "; this game is not kept");
        _last.reset();
        return;
    }
    if (game) {
        _record.score = game->score;
        _record.burgerHeight = static_cast<int32_t>(game->BurgerHeightNow());
        _record.continued = game->UsedContinue;
    }
    std::string why;
    if (!ReplayCodec::Valid(_record, &why)) {
        _lastError = why;
        engine::Log::Error("replay: " + why + "; this game is not kept");
        _last.reset();
        return;
    }
    _last = _record;
    GameRecorded.Raise(*_last);
}
