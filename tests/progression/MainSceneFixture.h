// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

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

namespace skintest {

// The whole main scene as the game builds it (real content, headless display and audio), on a
// profile of the test's choosing, driven by clicks; 60 frames a second.
class MainSceneFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    MainSceneFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plonkwich-skins-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
    }
    ~MainSceneFixture() override {
        Stop();
        engine::Clock::Set({});
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Writes `profile` as the save file the game will find.
    void WriteProfile(const Models::SaveData& profile) {
        ASSERT_TRUE(
            storage::AtomicFile::Write(dir / SaveManager::SAVE_FILE_NAME, SaveFileCodec::Encode(profile)));
    }
    Models::SaveData OnDisk() const {
        auto read =
            storage::FileReader::Read(dir / SaveManager::SAVE_FILE_NAME, SaveFileCodec::MAX_FILE_BYTES);
        return SaveFileCodec::Decode(read.bytes).save;
    }

    // A run of the program on `dir`: display, audio and settings, then the main scene.
    void Start(int width = 540, int height = 960, std::optional<int> theme = std::nullopt) {
        Stop();
        std::string error;
        runtime = engine::Runtime::Open({.dataDir = dir, .headless = true, .seed = 5, .width = width, .height = height},
                                        &error);
        ASSERT_TRUE(runtime) << error;
        if (theme) storage::SettingsStore::SetInt("Theme", *theme);
        audio = runtime->audio();
        engine = std::make_unique<engine::Engine>();
        engine->Service<engine::InputSystem>().AddSource(input);
        engine->Service<engine::EventSystem>();
        SceneRegistry::RegisterAll(engine->scenes(), DesktopBackends::Make);
        ASSERT_TRUE(engine->scenes().LoadScene(SceneRegistry::MAIN_SCENE));
        // Drawn only when a picture is taken: the software renderer is the slow part.
        engine->Service<engine::Renderer>().SetEnabled(false);
        Frames(40);  // past the fade-in
    }
    void Stop() {
        engine.reset();
        audio.reset();
        runtime.reset();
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

    std::filesystem::path dir;
    std::shared_ptr<audio::AudioDevice> audio;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
};

}  // namespace skintest
