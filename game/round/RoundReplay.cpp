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

RoundReplay::RoundReplay(engine::Engine& engine, uint32_t runSeed) : engine_(engine), seeds_(runSeed) {
    Instance = this;
    RoundRecorder::Instance = this;
    hook_ = engine_.AddHook(engine::Engine::Phase::FrameStart, [this](float) { FrameStart(); });
    stateChanged_ = GameManager::OnStateChanged.Subscribe(this, &RoundReplay::OnStateChanged);
}

RoundReplay::~RoundReplay() {
    engine_.RemoveHook(hook_);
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
    if (!watching_) pending_.push_back(Code::Start);
    return false;
}

bool RoundReplay::RequestContinue() {
    if (!active_ || gApplying) return true;
    if (!watching_) pending_.push_back(Code::Continue);
    return false;
}

bool RoundReplay::RequestDecline() {
    if (!active_ || gApplying) return true;
    if (!watching_) pending_.push_back(Code::Decline);
    return false;
}

bool RoundReplay::RequestPause(bool paused) {
    if (!active_ || gApplying) return true;
    if (!watching_) pending_.push_back(paused ? Code::Pause : Code::Resume);
    return false;
}

bool RoundReplay::PausedAfterRequests(bool pausedNow) const {
    for (Code c : pending_) {
        if (c == Code::Pause) pausedNow = true;
        if (c == Code::Resume) pausedNow = false;
    }
    return pausedNow;
}

bool RoundReplay::TakeDrop(bool playerTapped) {
    if (watching_) {
        bool due = dropDue_;
        dropDue_ = false;
        return due;
    }
    if (playerTapped && active_) Note(Code::Drop);
    return playerTapped;
}

void RoundReplay::NoteSwipe(float fromY, float toY) {
    if (recording()) Note(Code::Swipe, 2, static_cast<int32_t>(std::lround(fromY)), static_cast<int32_t>(std::lround(toY)));
}

void RoundReplay::Watch(Replay replay) {
    watching_ = std::move(replay);
    active_ = false;
    finished_ = false;
    pending_.clear();
}

void RoundReplay::Note(Code code, int argCount, int32_t a, int32_t b) {
    if (!lastError_.empty()) return;
    if (record_.inputs.size() >= ReplayCodec::MAX_INPUTS) {
        lastError_ = "the game had more inputs than a replay keeps";
        return;
    }
    Replay::Input input;
    input.frame = frame_;
    input.code = static_cast<uint8_t>(code);
    input.argCount = static_cast<uint8_t>(argCount);
    input.args = {argCount > 0 ? a : 0, argCount > 1 ? b : 0};
    record_.inputs.push_back(input);
}

void RoundReplay::BeginGame() {
    active_ = true;
    finished_ = false;
    frame_ = 0;
    startedThisTick_ = true;
    refused_ = 0;
    nextInput_ = 0;
    dropDue_ = false;
    Models::SaveData* profile = engine::Require<SaveManager>() ? &SaveManager::Instance->SaveData : nullptr;
    if (watching_) {
        const auto& carried = watching_->carried;
        if (profile && carried.size() > UNTIL_NEXT_KEY) profile->IngredientsUntilNextKey = carried[UNTIL_NEXT_KEY];
        if (carried.size() > TUTORIAL_SHOWN) GameManager::hasShownTutorial = carried[TUTORIAL_SHOWN] != 0;
        engine::Random::InitState(watching_->seed);
    } else {
        lastError_.clear();
        record_ = {};
        record_.release = static_cast<uint32_t>(std::stoul(PLONKWICH_VERSION));
        record_.simulation = engine::SimulationIdentity::Id();
        record_.seed = static_cast<uint32_t>(seeds_());
        record_.width = static_cast<uint16_t>(std::clamp(engine::Screen::width, ReplayCodec::MIN_SIDE, ReplayCodec::MAX_SIDE));
        record_.height = static_cast<uint16_t>(std::clamp(engine::Screen::height, ReplayCodec::MIN_SIDE, ReplayCodec::MAX_SIDE));
        record_.carried.resize(CARRIED_COUNT);
        record_.carried[UNTIL_NEXT_KEY] = profile ? profile->IngredientsUntilNextKey : 0;
        record_.carried[TUTORIAL_SHOWN] = GameManager::hasShownTutorial ? 1 : 0;
        engine::Random::InitState(record_.seed);
    }
    lastWidth_ = engine::Screen::width;
    lastHeight_ = engine::Screen::height;
    engine_.ResetFixedStep();
}

void RoundReplay::FrameStart() {
    Applying applying;
    // The start first: it is this frame's, frame 0 of the game.
    bool starting = false;
    if (watching_ && !active_ && !finished_) {
        starting = true;
    } else if (!watching_ && !pending_.empty() && pending_.front() == Code::Start) {
        pending_.erase(pending_.begin());
        starting = true;
    }
    if (starting && engine::Require<GameManager>()) {
        GameManager::Instance->Play();
        startedThisTick_ = true;
    }
    if (!active_) {
        // Anything asked for outside a game acts at once (a new game's start waits its turn).
        std::erase_if(pending_, [](Code c) { return c != Code::Start; });
        return;
    }
    if (!startedThisTick_) ++frame_;
    startedThisTick_ = false;
    // Once the last game's burger is gone (destroyed at the end of the start's frame), the physics
    // world is made afresh: what it held before this game plays no part in it.
    if (frame_ == 1) engine::PhysicsWorld::Get().Rebuild();

    if (watching_) {
        if (dropDue_) ++refused_;  // a drop the round was never ready for
        dropDue_ = false;
        const Replay& r = *watching_;
        if (frame_ >= r.deltas.size()) {
            // The replay ended before its game did.
            ++refused_;
            EndGame(false);
            return;
        }
        while (nextInput_ < r.inputs.size() && r.inputs[nextInput_].frame <= frame_) {
            const Replay::Input& in = r.inputs[nextInput_++];
            Apply(static_cast<Code>(in.code), in);
        }
        return;
    }

    // Recording.
    if (lastError_.empty()) {
        const float dt = engine::Time::unscaledDeltaTime;
        if (!(dt >= ReplayCodec::MIN_DELTA && dt <= ReplayCodec::MAX_DELTA))
            lastError_ = "a frame of the game lasted " + std::to_string(dt) + " s, beyond what a replay keeps";
        else if (record_.deltas.size() >= ReplayCodec::MAX_FRAMES)
            lastError_ = "the game ran longer than a replay keeps";
        else
            record_.deltas.push_back(dt);
    }
    if (engine::Screen::width != lastWidth_ || engine::Screen::height != lastHeight_) {
        lastWidth_ = engine::Screen::width;
        lastHeight_ = engine::Screen::height;
        Note(Code::Resize, 2, lastWidth_, lastHeight_);
    }
    std::vector<Code> due;
    due.swap(pending_);
    for (Code c : due) {
        if (c == Code::Start) {
            pending_.push_back(c);  // asked for during a game: after it
            continue;
        }
        Replay::Input in;
        in.code = static_cast<uint8_t>(c);
        Apply(c, in);
        if (!active_) break;
    }
}

void RoundReplay::Apply(Code code, const Replay::Input& input) {
    GameManager* game = GameManager::Instance;
    const bool inContinue = game && game->State == GameState::Continue;
    const bool paused = engine::Time::timeScale == 0;
    bool obeyed = true;
    switch (code) {
        case Code::Drop:
            if (watching_) dropDue_ = true;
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
    if (!obeyed && watching_) ++refused_;
}

void RoundReplay::OnStateChanged(GameState state) {
    if (!active_) return;
    if (state == GameState::GameOver) EndGame(true);
    else if (state == GameState::MainMenu) EndGame(false);
}

void RoundReplay::EndGame(bool finished) {
    active_ = false;
    pending_.clear();
    GameManager* game = GameManager::Instance;
    if (watching_) {
        finished_ = true;
        // Ended before the replay's last frame: the inputs after it were never obeyed.
        if (!finished || frame_ + 1 != watching_->deltas.size()) ++refused_;
        if (finished && game) {
            Replay played = *watching_;
            played.score = game->score;
            played.burgerHeight = static_cast<int32_t>(game->BurgerHeightNow());
            played.continued = game->UsedContinue;
            last_ = std::move(played);
        } else {
            last_.reset();
        }
        return;
    }
    if (!finished) return;  // left for the menu: no finished game, no replay
    if (!lastError_.empty()) {
        engine::Log::Error("replay: " + lastError_ + "; this game is not kept");
        last_.reset();
        return;
    }
    if (game) {
        record_.score = game->score;
        record_.burgerHeight = static_cast<int32_t>(game->BurgerHeightNow());
        record_.continued = game->UsedContinue;
    }
    std::string why;
    if (!ReplayCodec::Valid(record_, &why)) {
        lastError_ = why;
        engine::Log::Error("replay: " + why + "; this game is not kept");
        last_.reset();
        return;
    }
    last_ = record_;
    GameRecorded.Raise(*last_);
}
