// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/presentation/SoundManager.h"
#include "game/progression/SaveManager.h"
#include "game/round/GameManager.h"
#include "game/round/Ingredient.h"
#include "game/round/IngredientBase.h"
#include "game/round/SpawnManager.h"
#include "game/scene/RoundSceneBuilder.h"
#include "game/scene/SceneParts.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/EventSystem.h"
#include "testsupport/TestClips.h"

namespace roundtest {


// The round as the main scene builds it (real content, real physics), with a new profile, a
// sound manager on the headless audio device, and a scripted pointer; stepped at 60 frames a
// second. Records every state change.
class RoundPlayScene : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr int W = 540, H = 960;
    // The middle of the screen: nothing of the interface is there.
    static constexpr engine::Vec2 EMPTY{W / 2.0f, H / 2.0f};

    RoundPlayScene() {
        if (!runtime) throw std::runtime_error("the runtime did not open");
        dir = runtime->dataDir();
        device = runtime->audio();
        engine::Time::Reset();
        engine::Screen::width = W;
        engine::Screen::height = H;
        GameManager::hasShownTutorial = false;

        engine.Service<engine::InputSystem>().AddSource(input);
        engine.Service<engine::EventSystem>();
        engine::SceneObject::Create("SaveManager")->AddComponent<SaveManager>();
        auto* soundObject = engine::SceneObject::Create("SoundManager");
        soundObject->SetActive(false);
        sound = soundObject->AddComponent<SoundManager>();
        for (int i = 0; i < 4; ++i) {
            auto* source = engine::SceneObject::Create("Source", &soundObject->transform())
                               ->AddComponent<audio::AudioSource>();
            source->SetPlayOnAwake(false);
            sound->_sources.emplace_back(source);
        }
        sound->_splats = {MakeClip("splat_1", 0.1), MakeClip("splat_2", 0.1)};
        soundObject->SetActive(true);

        sounds.Add(MakeClip("drop", 0.1));
        auto* gameObject = engine::SceneObject::Create("GameManager");
        gameObject->SetActive(false);  // configured before it wakes, as the scene does
        game = gameObject->AddComponent<GameManager>();
        game->State = GameState::Nothing;
        parts.game = game;
        spawner = RoundSceneBuilder::Build(sounds, parts);
        stateChanged = GameManager::OnStateChanged.Subscribe([this](GameState s) { states.push_back(s); });
        gameObject->SetActive(true);
        Frames(1);  // the first frame enters the main menu
    }
    ~RoundPlayScene() override {
        engine::Time::Reset();
        engine::Screen::width = engine::Screen::DEFAULT_WIDTH;
        engine::Screen::height = engine::Screen::DEFAULT_HEIGHT;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(FRAME);
    }
    // Runs frames until `done` holds; false if it never did within `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Tick(FRAME);
        }
        return done();
    }
    int Count(GameState s) const { return static_cast<int>(std::count(states.begin(), states.end(), s)); }

    Ingredient* Current() const { return spawner->CurrentIngredient.get(); }
    // Waits for the travelling ingredient to pass over x, then taps the empty game area.
    bool DropAt(float x) {
        if (!RunUntil([&] { return Current() && std::abs(Current()->transform().position().x - x) < 0.15f; },
                      1200))
            return false;
        input->ClickNow(EMPTY);
        Frames(1);
        return game->State == GameState::Falling;
    }
    // Plays of clips whose names start with `prefix`, as the device carried them out.
    std::vector<audio::PlayRecord> Plays(const std::string& prefix) const {
        std::vector<audio::PlayRecord> out;
        for (const auto& r : device->recentPlays())
            if (r.clipName.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }

    // Before the engine, which goes first.
    std::unique_ptr<engine::Runtime> runtime =
        engine::Runtime::Open({.temporaryDataDir = true, .seed = 11, .openDisplay = false});
    std::filesystem::path dir;
    std::shared_ptr<audio::AudioDevice> device;
    engine::Engine engine;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    audio::SoundLibrary sounds;
    SoundManager* sound = nullptr;
    GameManager* game = nullptr;
    SpawnManager* spawner = nullptr;
    // What the builders made, as the main scene keeps it.
    SceneParts parts;
    std::vector<GameState> states;
    engine::Subscription stateChanged;  // last, so the first to go
};

}  // namespace roundtest
