// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestScene.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

using namespace engine;

namespace {

// Checks how anchors, pivot, position and size become a rectangle in screen pixels. A table of
// layouts is resolved on a tall and a wide screen; the other tests build small hierarchies and
// check that changes to a parent, direct writes to the transform, rotation, zero scale and cloning
// all reach the result. Expected pixels come from a canvas 1080 units wide, scaled by 0.5 on the
// 540-pixel screen and by 2/3 on the 720-pixel one, with y growing upward. After a change of
// Screen::width the tests call Refresh before they read positions.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Expected bottom-left and top-right world corners (screen pixels) on each screen.
    Vec2 tallMin, tallMax;  // 540 x 960, 9:16
    // The canvas is 1080 x 1920 units on the tall screen but only 1080 x 1440 on the wide one, so
    // elements anchored to the top or the middle get different unit values here.
    Vec2 wideMin, wideMax;  // 720 x 960, 3:4
};

constexpr float T = 2.0f / 3.0f;  // scale factor of the 720-wide screen (matching width)

// The tall values are canvas units halved; the wide ones are left as units times T. For the right
// edge case on the tall screen, the anchor is at (1080, 960) and the offset puts the pivot at
// (1040, 1060). A 300 x 400 box with pivot (1, 0.25) then spans 740..1040 by 960..1360, or pixels
// (370, 480) to (520, 680). For the stretched case the size is added to the anchored span: 1080 -
// 40 = 1040 wide, centred at 530, so x runs 10..1050.
const LayoutCase kCases[] = {
    {"centred box",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     {220, 455},
     {320, 505},
     {360 - 100 * T, 480 - 50 * T},
     {360 + 100 * T, 480 + 50 * T}},
    {"top-left corner",
     {0, 1},
     {0, 1},
     {0, 1},
     {20, -30},
     {100, 50},
     {10, 920},
     {60, 945},
     {20 * T, 1360 * T},
     {120 * T, 1410 * T}},
    {"stretched with insets",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-10, -10},
     {-40, -60},
     {5, 10},
     {525, 940},
     {10 * T, 20 * T},
     {1050 * T, 1400 * T}},
    {"bottom strip",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 50},
     {-100, 200},
     {25, 25},
     {515, 125},
     {50 * T, 50 * T},
     {1030 * T, 250 * T}},
    {"right edge, pivot off centre",
     {1, 0.5f},
     {1, 0.5f},
     {1, 0.25f},
     {-40, 100},
     {300, 400},
     {370, 480},
     {520, 680},
     {740 * T, 720 * T},
     {1040 * T, 1120 * T}},
};

// Compares x and y and ignores z. The tolerance absorbs the rounding that the factor 2/3 brings
// in.
void ExpectNear(Vec3 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

class LayoutTable : public uitest::UiTestScene {};

TEST_F(LayoutTable, AnchorsAndPivotGiveTheScreenRectangleOnTallAndWideScreens) {
    for (const LayoutCase& c : kCases) {
        auto* rt = RectTransform::Create(c.name, &canvas->transform());
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);

        // The same element goes through both widths, so the wide pass also shows that an existing
        // layout follows a resize.
        for (bool wide : {false, true}) {
            Screen::width = wide ? 720 : 540;
            UiSystem::current()->Refresh();
            auto corners = rt->GetWorldCorners();
            Vec2 min = wide ? c.wideMin : c.tallMin;
            Vec2 max = wide ? c.wideMax : c.tallMax;
            SCOPED_TRACE(std::string(c.name) + (wide ? " on 3:4" : " on 9:16"));
            // Corners 0 and 2 are diagonal opposites, which is enough to fix an unrotated
            // rectangle.
            ExpectNear(corners[0], min, "bottom-left");
            ExpectNear(corners[2], max, "top-right");
            // The element's world position is the pivot's screen pixel.
            Vec2 pivotPixel{min.x + (max.x - min.x) * c.pivot.x, min.y + (max.y - min.y) * c.pivot.y};
            ExpectNear(rt->transform().position(), pivotPixel, "world position");
            // Layout is in canvas units whatever the screen.
            EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition);
        }
        // Back to the starting width, so that the next element is created on the tall screen.
        Screen::width = 540;
        UiSystem::current()->Refresh();
    }
}

class RectTransformTest : public uitest::UiTestScene {};

TEST_F(RectTransformTest, ChildrenFollowTheirParentsRectangleAndScale) {
    auto* panel = RectTransform::Create("Panel", &canvas->transform());
    panel->SetFixed({0, 0}, {100, 200}, {400, 300});
    auto* child = RectTransform::Create("Child", &panel->transform());
    child->SetFixed({1, 1}, {0, 0}, {50, 50});
    // Child's pivot is the panel's top-right corner: canvas (500, 500), pixels (250, 250).
    ExpectNear(child->transform().position(), {250, 250}, "before");

    // There is no Refresh here: the child must follow as soon as the parent changes. The right
    // edge moves to 100 + 600 = 700 units, or pixel 350.
    panel->SetSizeDelta({600, 300});
    ExpectNear(child->transform().position(), {350, 250}, "after the parent grew");

    // The panel's pivot stays at pixel (50, 100). Its 600 x 300 units are 300 x 150 pixels,
    // doubled to 600 x 300, which puts the corner at (650, 400).
    panel->transform().SetLocalScale({2, 2, 1});
    // Scaled about the panel's pivot (its bottom-left at canvas (100, 200)).
    ExpectNear(child->transform().position(), {50 + 600, 100 + 300}, "after the parent was scaled");
    // The size is in the element's own units, so the parent's scale does not show in it.
    EXPECT_EQ(child->rect().size(), (Vec2{50, 50}));
}

TEST_F(RectTransformTest, MovingTheTransformByCodeMovesTheAnchoredPosition) {
    auto* rt = RectTransform::Create("Slider", &canvas->transform());
    rt->SetFixed({0.5f, 0.5f}, {0, 0}, {100, 100});
    // A tween writes the local position directly.
    rt->transform().SetLocalPosition({800, 40, 0});
    // The anchor is the middle of the canvas, so the local and the anchored position have the same
    // numbers here.
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{800, 40}));
    // Later layout keeps it: a resize of the screen does not snap it back.
    Screen::width = 720;
    UiSystem::current()->Refresh();
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{800, 40}));
    // The offset is kept in canvas units and only its pixel length changes: 800 units were 400
    // pixels and are now about 533.
    ExpectNear(rt->transform().position(), {360 + 800 * T, 480 + 40 * T}, "after resize");
}

TEST_F(RectTransformTest, ZeroScaleContainsNothingAndRotationTurnsTheHitArea) {
    auto* rt = RectTransform::Create("Box", &canvas->transform());
    rt->SetFixed({0.5f, 0.5f}, {0, 0}, {400, 100});  // 200 x 50 pixels about (270, 480)
    // 90 pixels right of the centre, within the half width of 100; the next point is 60 above it,
    // outside the half height of 25.
    EXPECT_TRUE(rt->ContainsWorldPoint({360, 480}));
    EXPECT_FALSE(rt->ContainsWorldPoint({270, 540}));
    // A quarter turn makes the box 50 wide and 200 high, so the two directions swap: 90 pixels
    // sideways is now outside and 90 upward is inside.
    rt->transform().SetLocalRotation(90);
    EXPECT_FALSE(rt->ContainsWorldPoint({360, 480}));
    EXPECT_TRUE(rt->ContainsWorldPoint({270, 570}));
    rt->transform().SetLocalScale({0, 0, 0});
    // This is the box's own centre, the point that would be the last to fall outside at a small
    // but nonzero scale.
    EXPECT_FALSE(rt->ContainsWorldPoint({270, 480}));
}

TEST_F(RectTransformTest, ClonedElementsLayOutAgainstTheirNewParent) {
    auto* left = RectTransform::Create("Left", &canvas->transform());
    left->SetFixed({0, 0}, {0, 0}, {200, 200});
    auto* right = RectTransform::Create("Right", &canvas->transform());
    right->SetFixed({1, 0}, {0, 0}, {200, 200});
    auto* tile = RectTransform::Create("Tile", &left->transform());
    tile->SetFixed({0.5f, 0.5f}, {10, 0}, {20, 20});

    // The copy goes under a different parent than its original. Laid out against the old one it
    // would sit at pixel (55, 50) instead of (495, 50).
    SceneObject* copy = Instantiate(tile->sceneObject(), &right->transform());
    auto* copyRt = copy->GetComponent<RectTransform>();
    ASSERT_NE(copyRt, nullptr);
    EXPECT_EQ(copyRt->anchoredPosition(), (Vec2{10, 0}));
    // Right's centre is canvas (980, 100); the tile sits 10 units right of it.
    ExpectNear(copy->transform().position(), {495, 50}, "clone");
}

}  // namespace
