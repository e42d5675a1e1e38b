// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextureFactory.h"

using namespace engine;

TEST_F(HeadlessTest, SpriteDrawsAtItsWorldPositionOverTheBackground) {
    // A 1 x 1 unit red square (100 px texture at 100 px per unit) centred on (1, 2).
    auto* obj = SceneObject::Create("Square");
    obj->transform().SetPosition({1, 2, 0});
    auto* sr = obj->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(Texture::Create(100, 100, Color{1, 0, 0, 1}));
    engine->Tick(1.0f / 60);
    // World (1, 2) -> pixel (50 + 20, 100 - 40) = (70, 60); the square spans 60..80 x 50..70.
    EXPECT_PRED2(Near, Pixel(70, 60), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(62, 52), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(57, 60), BG_BYTES);
    EXPECT_PRED2(Near, Pixel(70, 73), BG_BYTES);
    EXPECT_PRED2(Near, Pixel(10, 190), BG_BYTES);
}

TEST_F(HeadlessTest, ThickLineCoversItsPathWithRoundCaps) {
    auto* obj = SceneObject::Create("Line");
    auto* line = obj->AddComponent<LineRenderer>();
    line->SetWidth(1.0f);  // 20 px
    line->SetColor({0, 1, 0, 1});
    std::vector<Vec3> pts = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    line->SetPositions(pts);
    engine->Tick(1.0f / 60);
    const std::array<int, 4> green{0, 255, 0, 255};
    EXPECT_PRED2(Near, Pixel(50, 80), green);      // the middle point (0, 1)
    EXPECT_PRED2(Near, Pixel(40, 90), green);      // halfway along the first segment
    EXPECT_PRED2(Near, Pixel(50, 73), green);      // round join above the bend: 7 px of the 10 px radius
    EXPECT_PRED2(Near, Pixel(22, 100), green);     // round cap beyond the first point
    EXPECT_PRED2(Near, Pixel(50, 100), BG_BYTES);  // under the bend, more than half a width away
    EXPECT_PRED2(Near, Pixel(18, 100), BG_BYTES);  // past the cap
}
