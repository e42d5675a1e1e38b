// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiMesh.h"

using namespace engine;

namespace {

using Bytes = std::array<int, 4>;

// A headless display a tenth of the reference size: one device pixel per 10 canvas units.
class DrawTest : public ::testing::Test {
protected:
    static constexpr int W = 108, H = 192;
    void SetUp() override {
        display = Display::Open({.headless = true, .width = W, .height = H});
        ASSERT_TRUE(display);
        engine = std::make_unique<Engine>();
        canvas = MakeCanvas("Canvas", 0);
    }
    void TearDown() override {
        engine.reset();
        display.reset();
    }
    Canvas* MakeCanvas(const char* name, int order) {
        auto* c = SceneObject::Create(name)->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    // A plain colour box with its lower-left corner at `min` (canvas units).
    Image* Box(Transform* parent, Vec2 min, Vec2 size, Color color) {
        auto* rt = RectTransform::Create("Box", parent);
        rt->SetFixed({0, 0}, min, size);
        auto* img = rt->sceneObject().AddComponent<Image>();
        img->color = color;
        return img;
    }
    // Device pixel (y down) after one frame.
    Bytes Pixel(int x, int y) {
        auto shot = display->Capture();
        if (!shot) return {};
        Color c = shot->GetPixel(x, y);
        return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f)};
    }
    void Frame() { engine->Tick(1.0f / 60); }
    template <class T>
    T& Service() {
        return engine->Service<T>();
    }
    static bool Near(Bytes a, Bytes b, int tolerance = 3) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }

    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    Canvas* canvas = nullptr;
};

TEST_F(DrawTest, ElementsAppearWhereTheLayoutPutsThem) {
    // Bottom-left quarter red: canvas (0, 0)..(540, 960) is device x 0..54, y 96..192.
    Box(&canvas->transform(), {0, 0}, {540, 960}, {1, 0, 0, 1});
    Frame();
    EXPECT_TRUE(Near(Pixel(10, 180), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(10, 20), {0, 0, 0, 255})) << "the top is not painted: y is flipped for the device";
    EXPECT_TRUE(Near(Pixel(80, 180), {0, 0, 0, 255}));
}

TEST_F(DrawTest, GroupsFadeAndCanvasesStackInSortingOrder) {
    auto* faded = Box(&canvas->transform(), {0, 0}, {1080, 960}, {1, 1, 1, 1});
    faded->sceneObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* top = MakeCanvas("Top", 3);
    Box(&top->transform(), {540, 960}, {540, 960}, {0, 1, 0, 1});
    Box(&canvas->transform(), {540, 960}, {540, 960}, {1, 0, 0, 1});  // under the green one
    Frame();
    EXPECT_TRUE(Near(Pixel(20, 180), {128, 128, 128, 255}, 4));
    EXPECT_TRUE(Near(Pixel(80, 20), {0, 255, 0, 255}));
}

TEST_F(DrawTest, ShadowsDrawBehindAndRawImagesTile) {
    auto* box = Box(&canvas->transform(), {100, 100}, {200, 200}, {1, 1, 1, 1});
    auto* shadow = box->sceneObject().AddComponent<Shadow>();
    shadow->effectColor = {0, 0, 1, 1};
    shadow->effectDistance = {100, -50};
    Frame();
    // Box covers device x 10..30, y 162..182; the shadow x 20..40, y 167..187 behind it.
    EXPECT_TRUE(Near(Pixel(15, 170), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(35, 185), {0, 0, 255, 255}));

    // A texture whose top half is red and bottom half green, shown through a window shifted by
    // half a picture and two pictures tall: bands of green and red alternate up the element.
    std::vector<uint8_t> px;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px.insert(px.end(), {uint8_t(y < 16 ? 255 : 0), uint8_t(y < 16 ? 0 : 255), 0, 255});
    auto* rt = RectTransform::Create("Reel", &canvas->transform());
    rt->SetFixed({0, 0}, {600, 0}, {400, 800});
    auto* reel = rt->sceneObject().AddComponent<RawImage>();
    reel->texture = Texture::Create(32, 32, px);
    reel->texture->SetFilter(Texture::Filter::Point);
    reel->uvRect = {0, 0.5f, 1, 2};
    Frame();
    // The element covers device rows 112..192 in four bands of 20 rows. From the bottom:
    // texture 0.5..1 up (the red top half), then 1..1.5 (green), 1.5..2 (red), 2..2.5 (green).
    EXPECT_TRUE(Near(Pixel(80, 185), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(80, 165), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(80, 145), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(80, 125), {0, 255, 0, 255}));
}

TEST_F(DrawTest, SpritesDrawTheirPartOfTheTexture) {
    // Left pixel blue, right pixel yellow; the sprite is the right one only.
    std::vector<uint8_t> px = {0, 0, 255, 255, 255, 255, 0, 255};
    auto tex = Texture::Create(2, 1, px);
    tex->SetFilter(Texture::Filter::Point);
    auto* img = Box(&canvas->transform(), {0, 0}, {500, 500}, {1, 1, 1, 1});
    img->sprite = Sprite::Create(tex, Rect{1, 0, 1, 1});
    Frame();
    EXPECT_TRUE(Near(Pixel(10, 180), {255, 255, 0, 255}));
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform().sizeDelta(), (Vec2{1, 1}));
}

TEST_F(DrawTest, AWorldSpaceCanvasIsSeenThroughTheMainCameraAndCatchesNoPointer) {
    auto* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({2, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 4.8f;  // 20 pixels per unit on this 192-pixel-high display
    camera->backgroundColor = {0, 0, 0, 1};
    auto* label = MakeCanvas("Floating", 0);
    label->renderMode = Canvas::RenderMode::WorldSpace;
    label->transform().SetPosition({2, 1, 0});
    label->transform().SetLocalScale({0.01f, 0.01f, 1});
    label->rectTransform().SetSizeDelta({100, 100});  // one world unit
    auto* rt = RectTransform::Create("Square", &label->transform());
    rt->SetStretch();
    rt->sceneObject().AddComponent<Image>()->color = {1, 0, 1, 1};
    Frame();
    // World (2, 1) is 20 pixels above the centre (54, 96).
    EXPECT_TRUE(Near(Pixel(54, 76), {255, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(54, 96), {0, 0, 0, 255}));
    EXPECT_TRUE(Service<EventSystem>().RaycastAll({54, 116}).empty());
}

TEST_F(DrawTest, AHalfOfTheSplitScreenDrawsAndCatchesThePointerThroughItsOwnCamera) {
    // The opponent's half: a camera over the top half of the screen looking at x = 1000.
    auto* camObject = SceneObject::Create("Opponent camera");
    camObject->transform().SetPosition({1000, 0, -10});
    auto* camera = camObject->AddComponent<Camera>();
    camera->rect = {0, 0.5f, 1, 0.5f};
    camera->orthographicSize = 2.4f;  // 96 pixels high: 20 pixels per unit
    camera->backgroundColor = {0, 0, 0, 1};
    auto* half = MakeCanvas("Opponent interface", 0);
    half->renderMode = Canvas::RenderMode::WorldSpace;
    half->worldCamera = camera;
    half->transform().SetPosition({1000, 0, 0});
    half->transform().SetLocalScale({0.01f, 0.01f, 1});
    half->rectTransform().SetSizeDelta({400, 800});  // 4 x 8 units: taller than the view
    auto* rt = RectTransform::Create("Panel", &half->transform());
    rt->SetStretch();
    rt->sceneObject().AddComponent<Image>()->color = {0, 1, 1, 1};
    Frame();
    // Drawn in the top half around its centre (54, 48), clipped at the viewport's lower edge.
    EXPECT_TRUE(Near(Pixel(54, 48), {0, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(54, 94), {0, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(54, 98), {0, 0, 0, 255}));
    // Pointer (y up): the top half's centre is (54, 144); the bottom half sees nothing of it.
    EXPECT_EQ(Service<EventSystem>().RaycastAll({54, 144}).size(), 1u);
    EXPECT_TRUE(Service<EventSystem>().RaycastAll({54, 40}).empty());
}

TEST_F(DrawTest, TextInksItsRectangle) {
    if (!FontLibrary::Get().available()) GTEST_SKIP() << "DejaVu Sans is not installed";
    auto* rt = RectTransform::Create("Title", &canvas->transform());
    rt->SetFixed({0.5f, 0.5f}, {0, 0}, {1080, 400});
    auto* t = rt->sceneObject().AddComponent<Text>();
    t->text = "WWWWW";
    t->fontSize = 300;
    t->fontStyle = Text::FontStyle::Bold;
    t->alignment = TextAnchor::MiddleCenter;
    Frame();
    auto shot = display->Capture();
    ASSERT_TRUE(shot);
    int inked = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 76; y < 116; ++y) inked += shot->GetPixel(x, y).r > 0.5f;
    EXPECT_GT(inked, 200);
    EXPECT_TRUE(Near(Pixel(54, 10), {0, 0, 0, 255})) << "nothing outside the label";
}

}  // namespace

namespace {

TEST(ImageMeshTest, SlicedImagesKeepTheirBordersAndShrinkThemWhenTooSmall) {
    // Half the reference size, whatever an earlier test left: two canvas units a pixel.
    Screen::width = Screen::DEFAULT_WIDTH, Screen::height = Screen::DEFAULT_HEIGHT;
    Engine engine;
    auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    auto tex = Texture::Create(40, 40, Color{1, 1, 1, 1});
    auto sprite = Sprite::Create(tex);
    sprite->border = {10, 10, 10, 10};
    auto* rt = RectTransform::Create("Panel", &canvas->transform());
    rt->SetFixed({0.5f, 0.5f}, {0, 0}, {200, 100});
    auto* img = rt->sceneObject().AddComponent<Image>();
    img->sprite = sprite;
    img->type = Image::Type::Sliced;
    img->raycastTarget = false;

    auto columns = [&] {
        UiMesh mesh;
        img->BuildScreenMesh(mesh);
        std::vector<float> xs;
        for (auto& v : mesh.vertices) xs.push_back(v.position.x);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return std::make_pair(mesh.vertices.size() / 4, xs);
    };
    const float k = canvas->scaleFactor();
    // Nine pieces; the corners stay 10 units wide.
    auto [pieces, xs] = columns();
    EXPECT_EQ(pieces, 9u);
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_NEAR(xs[1] - xs[0], 10 * k, 1e-3f);
    EXPECT_NEAR(xs[3] - xs[2], 10 * k, 1e-3f);
    // Narrower than both borders: they share the width and the middle column goes (the edges
    // are on whole screen pixels, so a half pixel goes one way or the other).
    rt->SetSizeDelta({10, 100});
    auto [fewer, narrow] = columns();
    EXPECT_EQ(fewer, 6u);
    ASSERT_EQ(narrow.size(), 3u);
    EXPECT_NEAR(narrow[1] - narrow[0], 5 * k, 0.5f);
    EXPECT_NEAR(narrow[2] - narrow[0], 10 * k, 0.5f);
}

}  // namespace

namespace {

// A rounded card scaled by a fraction: the nine pieces meet without a line of the background
// between them, whatever the scale and the place (they are drawn to whole pixels).
TEST_F(DrawTest, ScaledSlicedCardsHaveNoSeams) {
    auto tex = Texture::Create(40, 40, Color{1, 1, 1, 1});
    auto sprite = Sprite::Create(tex);
    sprite->border = {12, 12, 12, 12};
    auto* rt = RectTransform::Create("Card", &canvas->transform());
    auto* img = rt->sceneObject().AddComponent<Image>();
    img->sprite = sprite;
    img->type = Image::Type::Sliced;
    img->raycastTarget = false;
    struct Case {
        Vec2 position;
        float scale;
    };
    for (Case c : {Case{{13, 17}, 1.0f}, Case{{0, 0}, 1.13f}, Case{{-27, 41}, 1.2f}, Case{{7, -3}, 0.87f},
                   Case{{33, 9}, 1.666f}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.position.x << "," << c.position.y);
        rt->SetFixed({0.5f, 0.5f}, c.position, {433, 377});
        rt->transform().SetLocalScale({c.scale, c.scale, 1});
        for (int frame = 0; frame < 3; ++frame) {  // the first sight and the drawings after it
            Frame();
            auto shot = display->Capture();
            ASSERT_TRUE(shot);
            Rect r = rt->worldRect();  // screen pixels, y up
            int seams = 0;
            for (int y = static_cast<int>(std::ceil(H - r.yMax())) + 1; y < static_cast<int>(H - r.y) - 1; ++y)
                for (int x = static_cast<int>(std::ceil(r.x)) + 1; x < static_cast<int>(r.xMax()) - 1; ++x)
                    seams += shot->GetPixel(x, y).r < 0.9f;
            EXPECT_EQ(seams, 0) << "frame " << frame;
        }
    }
}

}  // namespace
