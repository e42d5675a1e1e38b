// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"

// A fresh engine and a small headless display (cheap to draw, easy to reason about in pixels):
// 100 x 200 pixels with a main camera of size 5 at (0, 0, -10), so 20 pixels per world unit and
// the world origin at pixel (50, 100).
class HeadlessTest : public ::testing::Test {
protected:
    static constexpr int W = 100, H = 200;

    void SetUp() override {
        display = engine::Display::Open({.headless = true, .width = W, .height = H});
        ASSERT_TRUE(display);
        engine = std::make_unique<engine::Engine>();
        auto* camObject = engine::SceneObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition({0, 0, -10});
        camera = camObject->AddComponent<engine::Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = BACKGROUND;
    }
    void TearDown() override {
        engine.reset();
        display.reset();
    }

    // Renders one frame and returns the colour at a device pixel (y down) as bytes.
    std::array<int, 4> PixelAfterFrame(int x, int y) {
        engine->Tick(1.0f / 60);
        return Pixel(x, y);
    }
    std::array<int, 4> Pixel(int x, int y) {
        auto shot = display->Capture();
        EXPECT_TRUE(shot);
        if (!shot) return {};
        const uint8_t* p = &shot->pixels()[(static_cast<size_t>(y) * shot->width() + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Colours equal within rounding of the 8-bit pipeline.
    static bool Near(std::array<int, 4> a, std::array<int, 4> b) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 3) return false;
        return true;
    }

    static constexpr engine::Color BACKGROUND{0, 0, 1, 1};
    static constexpr std::array<int, 4> BG_BYTES{0, 0, 255, 255};

    std::unique_ptr<engine::Display> display;
    std::unique_ptr<engine::Engine> engine;
    engine::Camera* camera = nullptr;
};

inline void PrintTo(const std::array<int, 4>& c, std::ostream* os) {
    *os << "(" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << ")";
}
