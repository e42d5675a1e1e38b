// SPDX-License-Identifier: MIT
#include "app/App.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "game/scene/SceneRegistry.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/storage/DataDirectories.h"
#include "platform/storage/SettingsStore.h"

namespace {
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }
}  // namespace

int App::Run() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!options_.dataDir.empty()) storage::DataDirectories::SetDataDir(options_.dataDir);
    storage::SettingsStore::Open(storage::DataDirectories::DataDir());

    uint32_t seed = options_.seedGiven
                        ? options_.seed
                        : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::InitState(seed);
    engine::Application::headless = options_.headless;

    auto audio = audio::AudioDevice::Open({.headless = options_.headless, .deviceName = {}});

    int64_t frame = 0;
    {
        engine::Engine engine;
        SceneRegistry::RegisterAll(engine.scenes());
        if (!engine.scenes().LoadScene(SceneRegistry::FIRST_SCENE)) return 1;

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        while (!gStop && (!options_.frames || frame < *options_.frames)) {
            float dt = HEADLESS_FRAME_DELTA;
            if (!options_.headless) {
                // Pace to the target frame rate the game asked for.
                int fps = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 60;
                auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                std::this_thread::sleep_until(next);
                auto now = Clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            engine.Tick(dt);
            ++frame;
        }
    }
    audio::AudioDevice::CloseCurrent();
    storage::SettingsStore::Close();
    engine::Log::Info("stopped after " + std::to_string(frame) + " frames");
    return 0;
}
