// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/DesktopBackends.h"
#include "game/progression/SaveFileCodec.h"
#include "game/progression/SaveManager.h"
#include "game/scene/SceneRegistry.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileReader.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "testsupport/HeadlessGame.h"
#include "testsupport/TempDir.h"

namespace skintest {

// The whole main scene as the game builds it (real content, headless display and audio), on a
// profile of the test's choosing, driven by clicks; 60 frames a second.
class MainSceneFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    ~MainSceneFixture() override {
        Stop();
        engine::Clock::Set({});
    }

    // Writes `profile` as the save file the game will find.
    void WriteProfile(const Models::SaveData& profile) {
        ASSERT_TRUE(
            storage::AtomicFile::Write(dir.path() / SaveManager::SAVE_FILE_NAME, SaveFileCodec::Encode(profile)));
    }
    Models::SaveData OnDisk() const {
        auto read =
            storage::FileReader::Read(dir.path() / SaveManager::SAVE_FILE_NAME, SaveFileCodec::MAX_FILE_BYTES);
        return SaveFileCodec::Decode(read.bytes).save;
    }

    // A run of the program on `dir`: display, audio and settings, then the main scene.
    void Start(int width = 540, int height = 960, std::optional<int> theme = std::nullopt) {
        Stop();
        game = std::make_unique<testsupport::HeadlessGame>(testsupport::HeadlessGame::Options{
            .begin = testsupport::HeadlessGame::Begin::Nothing, .width = width, .height = height,
            .dataDir = dir.path(), .seed = 5});
        runtime = &game->runtime();
        engine = &game->engine();
        input = game->inputSource();
        if (theme) storage::SettingsStore::SetInt("Theme", *theme);
        audio = runtime->audio();
        engine->Service<engine::EventSystem>();
        // Drawn only when a picture is taken (the harness turns the renderer off): the software
        // renderer is the slow part.
        game->LoadMainScene();
        Frames(40 - testsupport::HeadlessGame::LOAD_FRAMES);  // past the fade-in
    }
    void Stop() {
        audio.reset();
        game.reset();
        runtime = nullptr;
        engine = nullptr;
        input.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Tick(FRAME);
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine->Tick(FRAME);
        }
        return done();
    }

    engine::SceneObject* Find(const std::string& name) const {
        if (engine::SceneObject* o = engine->activeScene().Find(name)) return o;
        return engine->persistentScene().Find(name);
    }
    // Clicks the middle of a named interface element, as a finger would (it may miss).
    void Click(engine::SceneObject& target) {
        engine::Rect r = engine::RectTransform::Of(target).worldRect();
        input->ClickNow({r.x + r.width / 2, r.y + r.height / 2});
        Frames(2);
    }
    void Click(const std::string& name) {
        engine::SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        Click(*o);
    }
    bool Shoot(const std::string& path) {
        engine->Service<engine::Renderer>().Render();
        return runtime->display()->SavePng(path);
    }

    TempDir dir{"plonkwich-skins"};
    std::unique_ptr<testsupport::HeadlessGame> game;
    std::shared_ptr<audio::AudioDevice> audio;
    // The running game's, while one runs.
    engine::Runtime* runtime = nullptr;
    engine::Engine* engine = nullptr;
    std::shared_ptr<engine::ScriptedInput> input;
};

}  // namespace skintest
