// SPDX-License-Identifier: MIT
#include "game/scene/MainScene.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/AmbianceManager.h"
#include "game/presentation/SettingsManager.h"
#include "game/presentation/SoundManager.h"
#include "game/progression/SaveManager.h"
#include "game/round/CameraManager.h"
#include "game/round/GameManager.h"
#include "game/round/SwipeManager.h"
#include "game/scene/ContentDirectory.h"
#include "game/scene/ContinueSceneBuilder.h"
#include "game/scene/GamesScreensBuilder.h"
#include "game/scene/InterfaceBuilder.h"
#include "game/scene/RoundSceneBuilder.h"
#include "game/scene/SceneParts.h"
#include "game/scene/ScoreSceneBuilder.h"
#include "game/scene/ServicesSceneBuilder.h"
#include "game/scene/SkinBook.h"
#include "game/scene/SkinScreensBuilder.h"
#include "game/scene/ThemeSceneBuilder.h"
#include "game/scene/VersusSceneBuilder.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"

using engine::SceneObject;

namespace {

// Synthesised once per run, off the frame's thread (clips are plain immutable samples); scenes
// loaded again share the clips.
std::shared_future<std::shared_ptr<const audio::SoundLibrary>>& SoundsInTheMaking() {
    static std::shared_future<std::shared_ptr<const audio::SoundLibrary>> made;
    return made;
}

const audio::SoundLibrary& Sounds() {
    MainScene::Prepare();
    return *SoundsInTheMaking().get();
}

// The ambience's loop and the pool of sources the sound effects play on.
void SoundAndAmbience(const audio::SoundLibrary& sounds) {
    // The manager before its source, so the loop starts at the ambience's volume.
    auto* ambience = SceneObject::Create("AmbianceManager");
    auto* ambienceManager = ambience->AddComponent<AmbianceManager>();
    auto* ambienceSource = ambience->AddComponent<audio::AudioSource>();
    ambienceSource->SetClip(sounds.Find("ambiance"));
    ambienceSource->SetLoop(true);
    ambienceManager->_ambiance = ambienceSource;

    auto* soundObject = SceneObject::Create("SoundManager");
    auto* soundManager = soundObject->AddComponent<SoundManager>();
    for (int i = 0; i < MainScene::SOUND_POOL_SIZE; ++i) {
        auto* source = SceneObject::Create("Source" + std::to_string(i), &soundObject->transform())
                           ->AddComponent<audio::AudioSource>();
        source->SetPlayOnAwake(false);
        soundManager->_sources.push_back(source);
    }
    soundManager->_interfaceClick = sounds.Find("interface_click");
    for (const char* name : {"splat_1", "splat_2", "splat_3", "splat_4"})
        if (auto clip = sounds.Find(name)) soundManager->_splats.push_back(clip);
}

}  // namespace

void MainScene::Prepare() {
    auto& made = SoundsInTheMaking();
    if (made.valid()) return;
    made = std::async(std::launch::async, [] {
               std::vector<std::string> errors;
               auto lib = std::make_shared<const audio::SoundLibrary>(audio::SoundLibrary::LoadFile(
                   ContentDirectory::Path() / "sounds" / "sounds.json", &errors));
               for (auto& e : errors) engine::Log::Error(e);
               return lib;
           }).share();
}

void MainScene::Build(engine::Scene& scene, MakeSceneBackends makeBackends) {
    for (const auto& step : Steps(std::move(makeBackends)))
        while (!step(scene)) {
        }
}

std::vector<engine::SceneManager::Step> MainScene::Steps(MakeSceneBackends makeBackends) {
    // What one step makes and a later one needs.
    struct Made {
        SceneParts parts;
        std::unique_ptr<SkinBook::FolderLoad> skins;
    };
    auto state = std::make_shared<Made>();
    // Each step is a frame of the splash: the heavy builders get one each.
    return {
        [state](engine::Scene&) {
            const audio::SoundLibrary& sounds = Sounds();

            // The profile first: everything after it reads it when it wakes.
            SceneObject::Create("SaveManager")->AddComponent<SaveManager>();

            SoundAndAmbience(sounds);

            SceneParts& parts = state->parts;
            parts.settings = SceneObject::Create("SettingsManager")->AddComponent<SettingsManager>();

            auto* bottomBun = SceneObject::Create("BottomBun");
            auto* gameObject = SceneObject::Create("GameManager");
            GameManager* game = parts.game = gameObject->AddComponent<GameManager>();
            game->State = GameState::Nothing;  // so the first frame runs the main-menu action in full
            game->_bottomBun = &bottomBun->transform();
            game->_success = sounds.Find("success");
            game->_orderUpClip = sounds.Find("order_up");
            game->plonkwich = sounds.Find("plonkwich");
            game->_servedClip = sounds.Find("served");
            game->_badServedClip = sounds.Find("bad_served");
            // Courses, spawner, bottom bun, kill line and the markers they stand on.
            RoundSceneBuilder::Build(sounds, parts);
            return true;
        },
        [state](engine::Scene&) {
            state->parts.ui = InterfaceBuilder::Build(*state->parts.game, state->parts.settings);
            return true;
        },
        [state](engine::Scene&) {
            // The score on the HUD, floating words, key pickups and the top bun.
            ScoreSceneBuilder::Build(Sounds(), state->parts);
            return true;
        },
        [state](engine::Scene&) {
            // The skins' catalogue, a few definitions a frame: each draws its own looks, and all
            // of them at once would hold the splash still.
            if (!state->skins)
                state->skins =
                    std::make_unique<SkinBook::FolderLoad>(ContentDirectory::Path() / "skins", Sounds());
            if (!state->skins->Next(SKINS_PER_FRAME)) return false;
            SkinBook::Register(state->skins->Finish());
            state->skins.reset();
            return true;
        },
        [state](engine::Scene&) {
            // Skins: the catalogue, the customisation menu, the unlock screen and the daily prize.
            SkinScreensBuilder::Build(Sounds(), state->parts);
            return true;
        },
        [state, makeBackends](engine::Scene&) {
            SceneParts& parts = state->parts;
            // The camera follows the stack; swipes drag it on the end screen.
            SceneObject::Create("SwipeManager")->AddComponent<SwipeManager>();
            // On the camera itself, so a drag starts from where the view is.
            if (SceneObject* cam = parts.camera) {
                auto* cameraManager = cam->AddComponent<CameraManager>();
                cameraManager->_camera = cam->GetComponent<engine::Camera>();
            }

            // The versus mode: its menu, the split screen's halves and the networked templates.
            VersusSceneBuilder::Build(Sounds(), parts);

            // The continue screen on the canvas, the rewarded video behind it; then the theme, which
            // dresses whatever the scene holds by now and what is marked later.
            ContinueSceneBuilder::Build(parts);
            // Sign-in, achievements and leaderboards, with their screens behind RANKS and AWARDS.
            GamesScreensBuilder::Build(parts);
            // Share and rate, analytics, reminders and the version check, over the interface.
            ServicesSceneBuilder::Build(parts, makeBackends());
            ThemeSceneBuilder::Build(parts);
            return true;
        },
    };
}
