// SPDX-License-Identifier: MIT
// The real game, headless, for the benchmarks and for the tests that drive the whole main scene:
// the app's headless runtime (display, audio, profile in a temporary data directory), scripted
// input, the main scene loaded by name, a game in progress, and a stack of ingredients grown
// through the game's own code.
#pragma once

#include <box2d/box2d.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/DesktopBackends.h"
#include "game/round/GameManager.h"
#include "game/round/Ingredient.h"
#include "game/round/SpawnManager.h"
#include "game/scene/RoundSceneBuilder.h"
#include "game/scene/SceneRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"

namespace testsupport {

using Clock = std::chrono::steady_clock;
using engine::Vec3;

constexpr float FRAME = 1.0f / 60.0f;
// How close (world units) the travelling ingredient's centre must be over the stack to drop.
constexpr float DROP_TOLERANCE = 0.15f;
constexpr int MAX_WAIT_FRAMES = 60 * 60;
// Each ingredient is lifted to this height over the top before the tap (unless played).
constexpr float PLACE_HEIGHT = 1.5f;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Peak and current resident size of this process, in MB, from the kernel's own count.
inline std::pair<double, double> ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double peak = 0, now = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmRSS:", 0) == 0) now = std::stod(line.substr(6)) / 1024;
    }
    if (peak == 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        peak = static_cast<double>(usage.ru_maxrss) / 1024;
    }
    return {peak, now};
}

class HeadlessGame {
public:
    // How far the constructor goes: the runtime and engine only, the main scene on its menu, or
    // a game with its first ingredient travelling.
    enum class Begin { Nothing, MainMenu, Playing };
    // Frames the main scene plays while it loads, before anything looks at it.
    static constexpr int LOAD_FRAMES = 2;

    struct Options {
        // Each ingredient is lifted over the stack before its tap; otherwise the bot waits until
        // the ingredient's course carries it over the bun, as a player would.
        bool placed = true;
        Begin begin = Begin::Playing;
        // The picture's size in pixels.
        int width = 540;
        int height = 960;
        // The profile's directory, kept after the run; empty for a fresh one removed at the end.
        std::filesystem::path dataDir{};
        std::uint32_t seed = 7;
    };

    explicit HeadlessGame(bool placed = true, Begin begin = Begin::Playing, int width = 540, int height = 960)
        : HeadlessGame(Options{.placed = placed, .begin = begin, .width = width, .height = height}) {}
    explicit HeadlessGame(const Options& options) : placed_(options.placed) {
        std::string error;
        runtime_ = engine::Runtime::Open({.dataDir = options.dataDir,
                                          .temporaryDataDir = options.dataDir.empty(),
                                          .headless = true,
                                          .seed = options.seed,
                                          .width = options.width,
                                          .height = options.height},
                                         &error);
        if (!runtime_) throw std::runtime_error("the headless runtime did not open: " + error);
        engine_ = std::make_unique<engine::Engine>();
        engine_->Service<engine::InputSystem>().AddSource(input_);
        SceneRegistry::RegisterAll(engine_->scenes(), DesktopBackends::Make);
        if (options.begin != Begin::Nothing) LoadMainScene();
        if (options.begin == Begin::Playing) StartGame();
    }
    void LoadMainScene() {
        if (!engine_->scenes().LoadScene(SceneRegistry::MAIN_SCENE))
            throw std::runtime_error("the main scene did not load");
        // The step hook runs after the physics world's own: it sees each step's result.
        if (!stepHook_)
            stepHook_ = engine_->AddHook(engine::Engine::Phase::PhysicsStep, [this](float) { RecordStep(); });
        engine::Renderer::Get().SetEnabled(false);
        Frames(LOAD_FRAMES);
        if (!GameManager::Instance || !SpawnManager::Instance)
            throw std::runtime_error("the main scene has no game manager or spawner");
    }
    void StartGame() {
        GameManager::Instance->Play();  // what the Play button does
        if (!RunUntil([&] { return Travelling() != nullptr; }, MAX_WAIT_FRAMES))
            throw std::runtime_error("the game did not send an ingredient");
    }
    ~HeadlessGame() {
        if (stepHook_) engine_->RemoveHook(stepHook_);
        engine_.reset();
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::Runtime& runtime() { return *runtime_; }
    engine::ScriptedInput& input() { return *input_; }
    const std::shared_ptr<engine::ScriptedInput>& inputSource() const { return input_; }
    engine::Display& display() { return *runtime_->display(); }
    GameManager& game() { return *GameManager::Instance; }
    int frozen() const { return GameManager::Instance->score; }
    int losses() const { return losses_; }
    double buildSeconds() const { return buildSeconds_; }
    bool placed() const { return placed_; }

    // The ingredient the player is aiming with, or null.
    Ingredient* Travelling() const {
        GameManager* g = GameManager::Instance;
        SpawnManager* s = SpawnManager::Instance;
        if (!g || !s || g->State != GameState::PlayerTurn) return nullptr;
        return s->CurrentIngredient.get();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Tick(FRAME);
    }
    // The same, back to back; the seconds they took.
    double FramesTimed(int n) {
        const auto start = Clock::now();
        Frames(n);
        return Seconds(start);
    }
    // As a window plays: one frame every 1/60 s of real time. Returns the seconds the frames'
    // own work took, not the wait between them. The wait is spent on the core, not slept: a
    // sleeping core wakes slow and cold, and whatever runs first in the frame would pay for it.
    double FramesPaced(int n) {
        const auto period = std::chrono::microseconds(16'667);
        auto next = Clock::now();
        double busy = 0;
        for (int i = 0; i < n; ++i) {
            while (Clock::now() < next) {
            }
            next += period;
            const auto start = Clock::now();
            engine_->Tick(FRAME);
            busy += Seconds(start);
        }
        return busy;
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) engine_->Tick(FRAME);
        return done();
    }
    // A tap on the game area (away from every control): it drops the travelling ingredient.
    void TapGameArea() {
        input_->ClickNow({engine::Screen::width / 2.0f, engine::Screen::height / 2.0f});
        Frames(1);
    }

    // Plays until `n` ingredients are frozen in the stack: each is dropped over the stack (lifted
    // there, or, when played, when its course passes over) and freezes once it rests there.
    void GrowStackTo(int n) {
        auto start = Clock::now();
        while (frozen() < n) {
            if (!RunUntil([&] { return Travelling() != nullptr; }, MAX_WAIT_FRAMES))
                throw std::runtime_error("no ingredient came to aim with");
            // Over the bun, as a careful player keeps the burger upright; aiming at the last one
            // instead lets the stack walk sideways until it topples.
            const float stackX = game()._bottomBun ? game()._bottomBun->position().x : 0;
            if (placed_) {
                // Lifted over the stack's top, as if the course ran just above it.
                Travelling()->transform().SetPosition({stackX, game().GetHighest() + PLACE_HEIGHT, 0});
            } else if (!RunUntil(
                           [&] {
                               Ingredient* t = Travelling();
                               return t && std::abs(t->transform().position().x - stackX) < DROP_TOLERANCE;
                           },
                           MAX_WAIT_FRAMES)) {
                throw std::runtime_error("the course never passed over the stack");
            }
            TapGameArea();
            if (game().State != GameState::Falling) throw std::runtime_error("the tap did not drop it");
            int before = frozen();
            if (!RunUntil(
                    [&] {
                        GameState s = game().State;
                        return frozen() > before || s == GameState::Continue || s == GameState::GameOver;
                    },
                    MAX_WAIT_FRAMES))
                throw std::runtime_error("a dropped ingredient neither froze nor was lost");
            if (game().State == GameState::GameOver) throw std::runtime_error("the stack fell: game over");
            if (game().State == GameState::Continue) {
                ++losses_;
                game().ContinuePressed();  // what the continue button does: the round goes on
            }
        }
        // The next one travels, its joints are made and the last splats have faded.
        if (!RunUntil([&] { return Travelling() != nullptr; }, MAX_WAIT_FRAMES))
            throw std::runtime_error("no ingredient came to aim with");
        Frames(60);
        buildSeconds_ += Seconds(start);
    }

    // Drops the travelling ingredient beside the stack, just above the kill line, and waits
    // until it has fallen through: the game offers its continue, or ends.
    void LoseTravelling() {
        Ingredient* t = Travelling();
        if (!t) throw std::runtime_error("no ingredient to lose");
        engine::Ref<engine::SceneObject> root = &t->sceneObject();
        const auto& kill = game()._killCollider;
        if (!kill) throw std::runtime_error("the scene has no kill line");
        float killLine = kill->transform().position().y + kill->offset().y;
        root->transform().SetPosition({9.5f, killLine + RoundSceneBuilder::KILL_LINE_RADIUS + 1.5f, 0});
        TapGameArea();
        if (game().State != GameState::Falling) throw std::runtime_error("the tap did not drop it");
        if (!RunUntil([&] { return !root; }, MAX_WAIT_FRAMES))
            throw std::runtime_error("the dropped ingredient did not fall through the kill line");
    }

    // Ends the game the way a player loses it: a miss, the continue taken, and a second miss.
    void LoseTheGame() {
        LoseTravelling();
        if (game().State != GameState::Continue)
            throw std::runtime_error("the first miss offered no continue");
        game().ContinuePressed();
        if (!RunUntil([&] { return Travelling() != nullptr; }, MAX_WAIT_FRAMES))
            throw std::runtime_error("no ingredient came after the continue");
        LoseTravelling();
        if (game().State != GameState::GameOver)
            throw std::runtime_error("the second miss did not end the game");
    }

    // Each physics step while recording: how far the travelling root moved.
    void StartRecording() {
        steps_.clear();
        recording_ = true;
        Ingredient* t = Travelling();
        last_ = t ? t->transform().position() : Vec3{};
    }
    std::vector<b2Vec2> StopRecording() {
        recording_ = false;
        return steps_;
    }

private:
    void RecordStep() {
        if (!recording_) return;
        Ingredient* t = Travelling();
        Vec3 now = t ? t->transform().position() : last_;
        steps_.push_back({now.x - last_.x, now.y - last_.y});
        last_ = now;
    }

    bool placed_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<engine::ScriptedInput> input_ = std::make_shared<engine::ScriptedInput>();
    int stepHook_ = 0;
    int losses_ = 0;
    double buildSeconds_ = 0;
    bool recording_ = false;
    Vec3 last_{};
    std::vector<b2Vec2> steps_;
};

}  // namespace testsupport
