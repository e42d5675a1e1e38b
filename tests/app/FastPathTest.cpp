// SPDX-License-Identifier: MIT
// The renderer's fast paths (rectangles, kept pictures of standing shapes) draw what the plain
// triangles draw, on the real end screen over a real burger.
#include <gtest/gtest.h>

#include <cmath>

#include "testsupport/HeadlessGame.h"
#include "platform/engine/Time.h"
#include "platform/render/Display.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

using testsupport::HeadlessGame;

namespace {

std::shared_ptr<engine::Texture> Drawn(HeadlessGame& g, bool fast) {
    g.display().device().SetFastPathsEnabled(fast);
    engine::Renderer::Get().SetEnabled(true);
    const float scale = engine::Time::timeScale;
    engine::Time::timeScale = 0;  // the same picture each time: nothing moves
    g.Frames(3);                  // the fast paths keep what they see twice
    engine::Time::timeScale = scale;
    engine::Renderer::Get().SetEnabled(false);
    g.display().device().SetFastPathsEnabled(true);
    return g.display().Capture();
}

TEST(FastPathTest, TheEndScreenLooksTheSameDrawnEitherWay) {
    GameManager::hasShownTutorial = false;
    HeadlessGame g;
    g.GrowStackTo(12);
    g.LoseTheGame();
    g.Frames(240);  // the bun lands, the end menu slides in
    auto plain = Drawn(g, false);
    auto fast = Drawn(g, true);
    ASSERT_TRUE(plain && fast);
    int off = 0, far = 0;
    for (int y = 0; y < plain->height(); ++y)
        for (int x = 0; x < plain->width(); ++x) {
            engine::Color a = plain->GetPixel(x, y), b = fast->GetPixel(x, y);
            float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            off += d > 4 / 255.0f;
            far += d > 64 / 255.0f;
        }
    const int pixels = plain->width() * plain->height();
    // Only the soft edges of resized pictures may come out differently (SDL's stretch samples a
    // little apart from its triangles): a few pixels in a hundred, and only there far off.
    EXPECT_LT(off, pixels / 30) << off << " of " << pixels << " pixels differ";
    EXPECT_LT(far, pixels / 60) << far << " pixels differ a lot";
    engine::Time::timeScale = 1;
}

}  // namespace
