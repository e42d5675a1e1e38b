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

#include "VideoTestScene.h"
#include "game/presentation/SoundManager.h"
#include "game/progression/SaveManager.h"
#include "game/round/GameManager.h"
#include "game/round/Ingredient.h"
#include "game/round/IngredientBase.h"
#include "game/round/SpawnManager.h"
#include "game/scene/ContinueSceneBuilder.h"
#include "game/scene/RoundSceneBuilder.h"
#include "game/scene/SceneParts.h"
#include "game/services/AdManager2.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/SceneObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/ScriptedVideoProvider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "testsupport/TestClips.h"

namespace servicestest {

// A round as the main scene builds it (real content and physics, a new profile), an interface
// canvas with a pause button, and the continue screen on it, with a scripted video network.
// Records every state change and what the continue screen showed when it happened.
class ContinueScene : public VideoTestScene {
protected:
    static constexpr engine::Vec2 EMPTY{W / 2.0f, H / 2.0f};

    struct Seen {
        GameState state;
        bool screenOpen;
        bool pauseShown;
    };

    ContinueScene()
        : VideoTestScene(engine::Runtime::Open({.temporaryDataDir = true, .seed = 11, .openDisplay = false})) {
        if (!runtime) throw std::runtime_error("the runtime did not open");
        GameManager::hasShownTutorial = false;

        engine::SceneObject::Create("SaveManager")->AddComponent<SaveManager>();
        auto* soundObject = engine::SceneObject::Create("SoundManager");
        soundObject->SetActive(false);
        auto* sound = soundObject->AddComponent<SoundManager>();
        auto* source = engine::SceneObject::Create("Source", &soundObject->transform())
                           ->AddComponent<audio::AudioSource>();
        source->SetPlayOnAwake(false);
        sound->_sources.emplace_back(source);
        sound->_splats = {MakeClip("splat", 0.1)};
        soundObject->SetActive(true);

        // The interface canvas, with the in-game control the continue screen hides.
        auto* canvasObject = engine::SceneObject::Create(InterfaceBuilder::CANVAS);
        parts.ui.canvas = canvasObject->AddComponent<engine::Canvas>();
        auto* hud = engine::RectTransform::Create("Hud", &canvasObject->transform());
        hud->SetStretch();
        auto* pause = engine::RectTransform::Create("PauseButton", &hud->transform());
        pause->SetFixed({1, 1}, {-110, -110}, {150, 150});
        pause->sceneObject().AddComponent<engine::Image>();
        parts.ui.pauseButton = pause->sceneObject().AddComponent<engine::Button>();
        pauseButton = &pause->sceneObject();

        sounds.Add(MakeClip("drop", 0.1));
        auto* gameObject = engine::SceneObject::Create("GameManager");
        gameObject->SetActive(false);  // configured before it wakes, as the scene does
        game = gameObject->AddComponent<GameManager>();
        game->State = GameState::Nothing;
        parts.game = game;
        spawner = RoundSceneBuilder::Build(sounds, parts);
        ads = ContinueSceneBuilder::Build(parts, network);
        stateChanged = GameManager::OnStateChanged.Subscribe([this](GameState s) {
            states.push_back(s);
            seen.push_back({s, ads->ContinueScreen && ads->ContinueScreen->activeSelf(), pauseButton->activeSelf()});
        });
        gameObject->SetActive(true);
        Frames(1);  // the first frame enters the main menu
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(FRAME);
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) engine.Tick(FRAME);
        return done();
    }
    int Count(GameState s) const { return static_cast<int>(std::count(states.begin(), states.end(), s)); }
    Ingredient* Current() const { return spawner->CurrentIngredient.get(); }

    // Drops the travelling ingredient far beside the stack, so it falls to the kill line.
    void Miss() {
        ASSERT_EQ(game->State, GameState::PlayerTurn);
        Current()->sceneObject().transform().SetPosition({9.5f, 2, 0});
        input->KeyPressNow(engine::Key::G);
        Frames(1);
        ASSERT_EQ(game->State, GameState::Falling);
    }
    // Presses a control of the interface with the pointer, as the player does.
    void Press(const char* name) {
        engine::SceneObject* control = engine.activeScene().Find(name);
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->activeInHierarchy()) << name << " is not on screen";
        input->ClickNow(CentreOf(engine::RectTransform::Of(*control)));
        Frames(2);
    }
    engine::SceneObject* Panel(const char* name) { return engine.activeScene().Find(name); }
    bool Shown(const char* name) {
        engine::SceneObject* o = Panel(name);
        return o && o->activeInHierarchy();
    }

    audio::SoundLibrary sounds;
    std::shared_ptr<services::ScriptedVideoProvider> network =
        std::make_shared<services::ScriptedVideoProvider>();
    GameManager* game = nullptr;
    // What the builders made, as the main scene keeps it.
    SceneParts parts;
    SpawnManager* spawner = nullptr;
    AdManager2* ads = nullptr;
    engine::SceneObject* pauseButton = nullptr;
    std::vector<GameState> states;
    std::vector<Seen> seen;
    engine::Subscription stateChanged;  // last, so the first to go
};

}  // namespace servicestest
