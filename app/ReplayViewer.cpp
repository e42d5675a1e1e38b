// SPDX-License-Identifier: MIT
#include "app/ReplayViewer.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "app/App.h"
#include "app/DesktopBackends.h"
#include "app/GameSummary.h"
#include "app/ReplayShelf.h"
#include "game/round/GameManager.h"
#include "game/round/RoundReplay.h"
#include "game/scene/SceneRegistry.h"
#include "game/scene/TitleArt.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlEventSource.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Runtime.h"

namespace {

bool LoadMainScene(engine::Engine& engine) {
    SceneRegistry::RegisterAll(engine.scenes(), DesktopBackends::Make);
    if (!engine.scenes().LoadScene(SceneRegistry::MAIN_SCENE)) return false;
    for (int i = 0; i < ReplayViewer::LEAD_IN_FRAMES; ++i) engine.Tick(App::HEADLESS_FRAME_DELTA);
    return GameManager::Instance != nullptr;
}

}  // namespace

ReplayViewer::Outcome ReplayViewer::PlayThrough(engine::Engine& engine, RoundReplay& round,
                                                const engine::Replay& replay) {
    round.Watch(replay);
    for (size_t i = 0; i < replay.deltas.size() && !round.finished(); ++i) engine.Tick(replay.deltas[i]);
    Outcome out;
    out.ended = round.finished() && round.last();
    out.refused = round.refusedInputs();
    if (const engine::Replay* played = round.last(); played && out.ended) {
        out.score = played->score;
        out.height = played->burgerHeight;
        out.continued = played->continued;
    }
    return out;
}

int ReplayViewer::Run() {
    std::string error;
    auto replay = ReplayShelf::Load(options_.replay, &error);
    if (!replay || !ReplayShelf::Playable(*replay, &error)) {
        engine::Log::Error("replay " + options_.replay + ": " + error);
        return UNPLAYABLE;
    }
    return options_.headless ? RunHeadless(*replay) : RunWindow(*replay);
}

int ReplayViewer::RunHeadless(const engine::Replay& replay) {
    auto runtime = engine::Runtime::Open(
        {.temporaryDataDir = true, .headless = true, .seed = 1, .width = replay.width, .height = replay.height});
    if (!runtime) return 1;
    Outcome outcome;
    {
        engine::Engine engine;
        engine.Service<engine::InputSystem>();
        RoundReplay round(engine, 0);
        GameSummary summary(
            [this](const std::string& line) {
                if (options_.summary) std::cout << line << std::endl;
            },
            [this] { return options_.replay; });
        if (!LoadMainScene(engine)) return 1;
        engine::Renderer::Get().SetEnabled(!options_.screenshot.empty());
        outcome = PlayThrough(engine, round, replay);
        if (!options_.screenshot.empty()) {
            for (int i = 0; i < App::END_SCREEN_FRAMES; ++i) engine.Tick(App::HEADLESS_FRAME_DELTA);
            runtime->display()->SavePng(options_.screenshot);
        }
    }
    if (!outcome.ended) {
        engine::Log::Error("replay " + options_.replay + ": the replay ended before its game did");
        return UNPLAYABLE;
    }
    if (!outcome.Matches(replay)) {
        engine::Log::Error("replay " + options_.replay + ": the replay does not play to the result it claims (score " +
                           std::to_string(replay.score) + ", height " + std::to_string(replay.burgerHeight) +
                           "; played: " + std::to_string(outcome.score) + ", " + std::to_string(outcome.height) +
                           ", " + std::to_string(outcome.refused) + " inputs refused)");
        return UNPLAYABLE;
    }
    return 0;
}

int ReplayViewer::RunWindow(const engine::Replay& replay) {
    auto runtime = engine::Runtime::Open({.temporaryDataDir = true,
                                          .headless = false,
                                          .seed = 1,
                                          .width = replay.width,
                                          .height = replay.height,
                                          .vsync = true});
    if (!runtime) return 1;
    engine::Display* display = runtime->display();
    display->SetIcon(*TitleArt::Icon(App::ICON_SIZE));
    {
        engine::Engine engine;
        engine.Service<engine::InputSystem>();  // no sources: the viewer's taps never reach the game
        engine::SdlEventSource window;
        RoundReplay round(engine, 0);
        if (!LoadMainScene(engine)) return 1;
        round.Watch(replay);
        size_t frame = 0;
        int speed = 1;
        bool paused = false, quit = false;
        std::vector<engine::InputEvent> events;
        using Clock = std::chrono::steady_clock;
        auto due = Clock::now();
        engine::Log::Info("watching " + options_.replay + ": Space pauses, 1/2/4 set the speed, R restarts, Escape leaves");
        while (!quit) {
            events.clear();
            window.Poll(events);
            for (const engine::InputEvent& e : events) {
                if (e.type == engine::InputEvent::Type::Quit) quit = true;
                if (e.type != engine::InputEvent::Type::KeyDown) continue;
                switch (e.key) {
                    case engine::Key::Escape: quit = true; break;
                    case engine::Key::Space: paused = !paused; break;
                    case engine::Key::Alpha1: speed = 1; break;
                    case engine::Key::Alpha2: speed = 2; break;
                    case engine::Key::Alpha4: speed = 4; break;
                    case engine::Key::R:
                        round.Watch(replay);
                        frame = 0;
                        paused = false;
                        break;
                    default: break;
                }
            }
            float shown = App::HEADLESS_FRAME_DELTA;
            if (!paused) {
                for (int k = 0; k < speed; ++k) {
                    // Only the last of a fast frame's steps is drawn.
                    engine::Renderer::Get().SetEnabled(k == speed - 1);
                    float dt = frame < replay.deltas.size() && !round.finished() ? replay.deltas[frame++]
                                                                                 : App::HEADLESS_FRAME_DELTA;
                    engine.Tick(dt);
                    if (k == 0) shown = dt;
                }
            }
            display->Present();
            due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(shown));
            if (due < Clock::now()) due = Clock::now();
            std::this_thread::sleep_until(due);
        }
    }
    runtime.reset();
    return 0;
}
