// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/Display.h"
#include "platform/render/LineMeshBuilder.h"
#include "platform/render/RenderDevice.h"

using namespace engine;

namespace {

class RenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = Display::Open({.headless = true, .width = 64, .height = 64});
        ASSERT_TRUE(display);
        device().Clear({0, 0, 0, 1});
    }
    RenderDevice& device() { return display->device(); }
    Color At(int x, int y) {
        auto shot = display->Capture();
        return shot ? shot->GetPixel(x, y) : Color{};
    }
    std::unique_ptr<Display> display;
};

// Left half red, right half green. (Big enough that the software renderer's texel rounding
// cannot smear one half into the other.)
std::shared_ptr<Texture> TwoTone() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            px.insert(px.end(), {uint8_t(x < 16 ? 255 : 0), uint8_t(x < 16 ? 0 : 255), 0, 255});
    auto t = Texture::Create(32, 16, px);
    t->SetFilter(Texture::Filter::Point);
    return t;
}

}  // namespace

TEST_F(RenderDeviceTest, QuadsPlaceFlipAndRotateTheirPicture) {
    struct Case {
        const char* name;
        float rotation;
        bool flipX;
        Color left, right;  // at (20, 32) and (44, 32)
    };
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, black{0, 0, 0, 1};
    const Case cases[] = {
        {"plain", 0, false, red, green},
        {"flipped", 0, true, green, red},
        {"half turn", 180, false, green, red},
        {"quarter turn counter-clockwise", 90, false, black, black},
    };
    auto tex = TwoTone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device().Clear({0, 0, 0, 1});
        device().DrawQuad(tex.get(), {}, Rect{12, 22, 40, 20}, c.rotation, {0.5f, 0.5f}, {1, 1, 1, 1},
                          c.flipX);
        EXPECT_EQ(At(20, 32), c.left);
        EXPECT_EQ(At(44, 32), c.right);
        if (c.rotation == 90) {
            // Turned counter-clockwise on screen, the red (left) half ends up at the bottom.
            EXPECT_EQ(At(32, 45), red);
            EXPECT_EQ(At(32, 18), green);
        }
    }
}

TEST_F(RenderDeviceTest, ClipRectsNestAndPop) {
    device().PushClipRect({0, 0, 32, 64});
    device().PushClipRect({16, 0, 48, 32});  // intersected: 16..32 x 0..32
    device().FillRect({0, 0, 64, 64}, {1, 1, 1, 1});
    device().PopClipRect();
    device().FillRect({0, 40, 64, 10}, {1, 0, 0, 1});
    device().PopClipRect();
    device().PopClipRect();  // one too many: harmless
    device().FillRect({60, 60, 4, 4}, {0, 0, 1, 1});
    EXPECT_EQ(At(20, 10), (Color{1, 1, 1, 1}));
    EXPECT_EQ(At(10, 10), (Color{0, 0, 0, 1}));
    EXPECT_EQ(At(40, 10), (Color{0, 0, 0, 1}));
    EXPECT_EQ(At(20, 45), (Color{1, 0, 0, 1}));
    EXPECT_EQ(At(40, 45), (Color{0, 0, 0, 1}));
    EXPECT_EQ(At(62, 62), (Color{0, 0, 1, 1}));
    // An empty clip draws nothing.
    device().PushClipRect({10, 10, 0, 0});
    device().FillRect({0, 0, 64, 64}, {1, 1, 1, 1});
    device().ResetClipStack();
    EXPECT_EQ(At(40, 10), (Color{0, 0, 0, 1}));
}

TEST_F(RenderDeviceTest, BadIndicesDropOnlyTheirTriangles) {
    const Vertex v[] = {{{0, 0}, {1, 1, 1, 1}, {}}, {{32, 0}, {1, 1, 1, 1}, {}}, {{0, 32}, {1, 1, 1, 1}, {}}};
    const int indices[] = {0, 1, 2, 0, 1, 9, -1, 2, 1, 0, 1};  // one good triangle, two bad, a stray pair
    device().ResetStats();
    device().DrawTriangles(v, indices, nullptr);
    EXPECT_EQ(device().stats().triangles, 1u);
    EXPECT_EQ(At(5, 5), (Color{1, 1, 1, 1}));
    const int none[] = {5, 6, 7};
    device().DrawTriangles(v, none, nullptr);
    device().DrawTriangles({}, indices, nullptr);
    EXPECT_EQ(device().stats().drawCalls, 1u);
}

// A shape wholly off the target or outside the clip is not handed to the backend; one that
// reaches in by a corner is, and draws its part.
TEST_F(RenderDeviceTest, ShapesOutsideTheTargetOrClipAreNotSubmitted) {
    struct Case {
        const char* what;
        Vec2 offset;
        bool clipLeftHalf;
        uint64_t drawCalls;
    } cases[] = {
        {"on the target", {8, 8}, false, 1},    {"below it", {8, 80}, false, 0},
        {"left of it", {-40, 8}, false, 0},     {"a corner inside", {-4, -4}, false, 1},
        {"outside the clip", {40, 8}, true, 0}, {"inside the clip", {8, 8}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 o = c.offset;
        const Vertex v[] = {{{o.x, o.y}, {1, 1, 1, 1}, {}},
                            {{o.x + 16, o.y}, {1, 1, 1, 1}, {}},
                            {{o.x, o.y + 16}, {1, 1, 1, 1}, {}}};
        const int indices[] = {0, 1, 2};
        device().Clear({0, 0, 0, 1});
        if (c.clipLeftHalf) device().PushClipRect({0, 0, 32, 64});
        device().ResetStats();
        device().DrawTriangles(v, indices, nullptr);
        device().ResetClipStack();
        EXPECT_EQ(device().stats().drawCalls, c.drawCalls);
        if (c.drawCalls) {
            EXPECT_EQ(
                At(static_cast<int>(std::max(1.0f, o.x + 1)), static_cast<int>(std::max(1.0f, o.y + 1))),
                (Color{1, 1, 1, 1}));
        }
    }
}

TEST(LineMeshBuilderTest, DegenerateLinesGiveSmallOrNoMeshes) {
    LineMeshBuilder b;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Color white{1, 1, 1, 1};
    b.Build({}, {});
    EXPECT_TRUE(b.indices().empty());

    LineMeshBuilder::Point one[] = {{{10, 10}, 5, white, 0}};
    b.Build(one, {});
    EXPECT_FALSE(b.indices().empty());  // a dot
    b.Build(one, {.roundCaps = false});
    EXPECT_TRUE(b.indices().empty());

    // Repeated points collapse; NaN points are skipped.
    LineMeshBuilder::Point same[] = {
        {{10, 10}, 5, white, 0}, {{10, 10}, 5, white, 0}, {{nan, 3}, 5, white, 0}};
    b.Build(same, {.roundCaps = false});
    EXPECT_TRUE(b.indices().empty());

    LineMeshBuilder::Point two[] = {{{0, 0}, 4, white, 0}, {{20, 0}, 4, white, 1}};
    b.Build(two, {.roundCaps = false});
    EXPECT_EQ(b.indices().size(), 18u);  // body and two fringes
    for (int i : b.indices()) EXPECT_LT(static_cast<size_t>(i), b.vertices().size());
    // Edge vertices fade to transparent; the body is solid.
    int solid = 0, clear = 0;
    for (const Vertex& v : b.vertices()) (v.color.a == 1 ? solid : clear) += 1;
    EXPECT_EQ(solid, 4);
    EXPECT_EQ(clear, 4);
}

namespace {

float DistanceToPolyline(Vec2 q, const std::vector<Vec2>& pts) {
    float best = 1e30f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[i + 1], ab = b - a;
        float len2 = ab.x * ab.x + ab.y * ab.y;
        float t = len2 > 0 ? math::Clamp01(((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / len2) : 0;
        best = std::min(best, Vec2::Distance(q, a + ab * t));
    }
    return best;
}

}  // namespace

// Every pixel well inside the stroke is painted and every pixel well outside is not, for
// zig-zags with sharp and gentle bends at several widths: no cracks at joins or caps.
TEST(LineMeshBuilderTest, StrokeHasNoHolesAndNoSpill) {
    auto display = Display::Open({.headless = true, .width = 160, .height = 160});
    ASSERT_TRUE(display);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (float halfWidth : {2.0f, 4.0f, 9.0f, 17.0f}) {
        for (int round = 0; round < 4; ++round) {
            std::vector<Vec2> pts;
            std::vector<LineMeshBuilder::Point> line;
            for (int i = 0; i < 9; ++i) {
                Vec2 p{30 + next() * 100, 30 + next() * 100};
                pts.push_back(p);
                line.push_back({p, halfWidth, {1, 1, 1, 1}, 0});
            }
            LineMeshBuilder b;
            b.Build(line, {});
            display->device().Clear({0, 0, 0, 1});
            display->device().DrawShape(b.vertices(), b.indices(), nullptr);
            auto shot = display->Capture();
            int holes = 0, spill = 0;
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 160; ++x) {
                    float d = DistanceToPolyline({x + 0.5f, y + 0.5f}, pts);
                    float r = shot->GetPixel(x, y).r;
                    // Half a pixel of anti-aliased edge, plus the software rasteriser's snapping
                    // of corners to half pixels; a crack would read as background deep inside.
                    if (d < halfWidth - 1.5f && r < 0.5f) ++holes;
                    if (d > halfWidth + 1.5f && r > 0.5f) ++spill;
                }
            EXPECT_EQ(holes, 0) << "half width " << halfWidth << " round " << round;
            EXPECT_EQ(spill, 0) << "half width " << halfWidth << " round " << round;
        }
    }
}
