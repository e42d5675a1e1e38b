// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace engine;

namespace {

class LayoutGroupTest : public uitest::UiTestScene {
protected:
    // A 500 x 300 parent centred on the canvas: canvas x 290..790, y 810..1110.
    RectTransform* Parent() {
        auto* p = RectTransform::Create("Row", &canvas->transform());
        p->SetFixed({0.5f, 0.5f}, {0, 0}, {500, 300});
        return p;
    }
    RectTransform* Child(RectTransform* parent, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        auto* c = RectTransform::Create("Digit", &parent->transform());
        c->SetPivot(pivot);
        c->SetSizeDelta(size);
        return c;
    }
    // Canvas-unit left edge and top edge of an element (the screen is at half scale).
    static Vec2 LeftTop(RectTransform* rt) {
        Rect r = rt->worldRect();
        return {r.x * 2, r.yMax() * 2};
    }
};

TEST_F(LayoutGroupTest, ARowPlacesChildrenLeftToRightInChildOrder) {
    auto* row = Parent();
    auto* group = row->sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->childAlignment = TextAnchor::MiddleCenter;
    // Different pivots must not change where the boxes go.
    auto* a = Child(row, {100, 100});
    auto* b = Child(row, {100, 200}, {0, 0});
    auto* c = Child(row, {100, 100}, {1, 1});
    UiSystem::current()->Refresh();
    // 320 units of content centred in 500: starts 90 in, at canvas x 380.
    EXPECT_EQ(LeftTop(a), (Vec2{380, 1010}));
    EXPECT_EQ(LeftTop(b), (Vec2{490, 1060}));
    EXPECT_EQ(LeftTop(c), (Vec2{600, 1010}));

    // A child added later (a new score digit) takes its place at the next refresh; hidden
    // children take none.
    auto* d = Child(row, {100, 100});
    b->sceneObject().SetActive(false);
    UiSystem::current()->Refresh();
    EXPECT_EQ(LeftTop(a), (Vec2{380, 1010}));
    EXPECT_EQ(LeftTop(c), (Vec2{490, 1010}));
    EXPECT_EQ(LeftTop(d), (Vec2{600, 1010}));
}

TEST_F(LayoutGroupTest, AColumnStacksFromTheTopInsideThePadding) {
    auto* column = Parent();
    auto* group = column->sceneObject().AddComponent<VerticalLayoutGroup>();
    group->padding = {.left = 20, .right = 0, .top = 30, .bottom = 0};
    auto* a = Child(column, {200, 50});
    auto* b = Child(column, {100, 80});
    UiSystem::current()->Refresh();
    EXPECT_EQ(LeftTop(a), (Vec2{310, 1080}));
    EXPECT_EQ(LeftTop(b), (Vec2{310, 1030}));
}

TEST_F(LayoutGroupTest, AGridFillsRowsAndSizesCells) {
    auto* grid = Parent();
    auto* group = grid->sceneObject().AddComponent<GridLayoutGroup>();
    group->cellSize = {120, 100};
    group->spacing = {10, 20};
    std::vector<RectTransform*> tiles;
    for (int i = 0; i < 5; ++i) tiles.push_back(Child(grid, {10, 10}));
    UiSystem::current()->Refresh();
    EXPECT_EQ(group->ColumnCount(), 3) << "three 120-unit cells fit 500 units";
    EXPECT_EQ(LeftTop(tiles[0]), (Vec2{290, 1110}));
    EXPECT_EQ(LeftTop(tiles[2]), (Vec2{550, 1110}));
    EXPECT_EQ(LeftTop(tiles[3]), (Vec2{290, 990}));
    EXPECT_EQ(tiles[4]->rect().size(), (Vec2{120, 100}));
    group->columns = 2;
    UiSystem::current()->Refresh();
    EXPECT_EQ(LeftTop(tiles[2]), (Vec2{290, 990}));
}

}  // namespace
