// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace uitest {

// An engine with a screen of a chosen size and one overlay canvas; the pointer is fed by hand.
class UiTestScene : public ::testing::Test {
protected:
    explicit UiTestScene(int width = 540, int height = 960) {
        engine::Screen::width = width;
        engine::Screen::height = height;
        events().readInput = false;
        canvas = MakeCanvas("Canvas");
    }
    ~UiTestScene() override {
        engine::Screen::width = engine::Screen::DEFAULT_WIDTH;
        engine::Screen::height = engine::Screen::DEFAULT_HEIGHT;
    }

    engine::EventSystem& events() { return engine.Service<engine::EventSystem>(); }

    engine::Canvas* MakeCanvas(std::string name, int sortingOrder = 0) {
        auto* object = engine::SceneObject::Create(std::move(name));
        auto* c = object->AddComponent<engine::Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // An image of `size` canvas units, anchored and pivoted at `anchor`, at `position`.
    engine::Image* MakeImage(std::string name, engine::Transform* parent, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size) {
        auto* rt = engine::RectTransform::Create(std::move(name), parent);
        rt->SetFixed(anchor, position, size);
        return rt->sceneObject().AddComponent<engine::Image>();
    }

    // Presses and releases the mouse, one frame each.
    void Tap(engine::Vec2 down, engine::Vec2 up) {
        events().ProcessPointer(engine::EventSystem::MOUSE_POINTER_ID, down, true);
        events().ProcessPointer(engine::EventSystem::MOUSE_POINTER_ID, up, false);
    }
    void Tap(engine::Vec2 at) { Tap(at, at); }

    engine::Engine engine;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
