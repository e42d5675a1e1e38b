// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace roundtest {

// A fresh engine with a portrait screen, a main camera at (0, 0, -10), an overlay canvas and a
// scripted pointer, stepped at a fixed frame delta.
class RoundTestScene : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr int W = 540, H = 960;

    RoundTestScene() {
        engine::Time::Reset();
        engine::Random::InitState(7);
        engine::Screen::width = W;
        engine::Screen::height = H;
        // Input first, so the interface reads this frame's pointer.
        engine.Service<engine::InputSystem>().AddSource(input);
        engine.Service<engine::EventSystem>();
        auto* camObject = engine::SceneObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition({0, 0, -10});
        camera = camObject->AddComponent<engine::Camera>();
        camera->orthographicSize = 10;
        canvas = engine::SceneObject::Create("Canvas")->AddComponent<engine::Canvas>();
    }
    ~RoundTestScene() override {
        engine::Time::Reset();
        engine::Screen::width = engine::Screen::DEFAULT_WIDTH;
        engine::Screen::height = engine::Screen::DEFAULT_HEIGHT;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(FRAME);
    }
    // An image of `size` canvas units, anchored and pivoted at `anchor`, at `position`.
    engine::Image* MakeImage(std::string name, engine::Vec2 anchor, engine::Vec2 position,
                             engine::Vec2 size) {
        auto* rt = engine::RectTransform::Create(std::move(name), &canvas->transform());
        rt->SetFixed(anchor, position, size);
        return rt->sceneObject().AddComponent<engine::Image>();
    }
    // A marker without a graphic: it never catches the pointer.
    engine::RectTransform* MakeMarker(std::string name, engine::Vec2 anchor, engine::Vec2 position) {
        auto* rt = engine::RectTransform::Create(std::move(name), &canvas->transform());
        rt->SetFixed(anchor, position, {10, 10});
        return rt;
    }

    engine::Engine engine;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace roundtest
