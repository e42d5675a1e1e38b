// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Subscriptions.h"
#include "platform/engine/Time.h"
#include "platform/runtime/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Screen.h"
#include "platform/services/RewardedVideo.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "testsupport/LogCapture.h"

namespace servicestest {

// Everything a video network said, in order, as short words: "available", "unavailable",
// "reward:<placement>", "failed:<code>", "closed:rewarded", "closed:early".
class NetworkLog {
public:
    explicit NetworkLog(services::RewardedVideo& network) {
        subscriptions_ +=
            network.AvailabilityChanged.Subscribe([this](bool on) { notes.push_back(on ? "available" : "unavailable"); });
        subscriptions_ += network.RewardGranted.Subscribe(
            [this](const services::RewardedVideo::Placement& p) { notes.push_back("reward:" + p.name); });
        subscriptions_ += network.ShowFailed.Subscribe([this](const services::RewardedVideo::Error& e) {
            notes.push_back("failed:" + std::to_string(static_cast<int>(e.code)));
            errorTexts.push_back(e.ToString());
        });
        subscriptions_ += network.Closed.Subscribe(
            [this](bool rewarded) { notes.push_back(rewarded ? "closed:rewarded" : "closed:early"); });
    }
    int Count(const std::string& note) const {
        int n = 0;
        for (auto& s : notes) n += s == note;
        return n;
    }
    std::vector<std::string> notes;
    std::vector<std::string> errorTexts;

private:
    engine::Subscriptions subscriptions_;
};

// A fresh engine with a portrait screen, the interface's event system and a scripted pointer,
// stepped at 60 frames a second; settings in memory only, unless a runtime is handed in.
class VideoTestScene : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr int W = 540, H = 960;

    explicit VideoTestScene(std::unique_ptr<engine::Runtime> opened = nullptr) : runtime(std::move(opened)) {
        engine::Time::Reset();
        engine::Screen::width = W;
        engine::Screen::height = H;
        engine::Application::internetReachable = true;
        if (!runtime) storage::SettingsStore::Close();
        engine.Service<engine::InputSystem>().AddSource(input);
        engine.Service<engine::EventSystem>();
    }
    ~VideoTestScene() override {
        engine::Application::internetReachable = true;
        if (!runtime) storage::SettingsStore::Close();
        engine::Time::Reset();
        engine::Screen::width = engine::Screen::DEFAULT_WIDTH;
        engine::Screen::height = engine::Screen::DEFAULT_HEIGHT;
    }

    // The middle of an element on screen (pixels, as the pointer sees it).
    static engine::Vec2 CentreOf(const engine::RectTransform& rect) {
        engine::Rect r = rect.worldRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    // Before the engine, which goes first.
    std::unique_ptr<engine::Runtime> runtime;
    engine::Engine engine;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
};

}  // namespace servicestest
