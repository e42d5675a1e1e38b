// SPDX-License-Identifier: MIT
#include "platform/ui/FocusOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::FocusOrder;
using engine::Rect;
using M = FocusOrder::Move;

namespace {

// A main menu in screen pixels (y up): a gear top left, the unlock button over PLAY, and a row
// of five small buttons along the bottom, one of them a little out of line.
enum { Gear, Unlock, Play, Skins, Daily, Versus, Ranks, Awards };
const std::vector<Rect> MENU = {
    {10, 880, 60, 60},    // Gear
    {150, 500, 240, 70},  // Unlock
    {120, 360, 300, 100}, // Play
    {20, 230, 90, 60},    // Skins
    {120, 234, 90, 60},   // Daily, 4 px higher: still the same row
    {225, 230, 90, 60},   // Versus
    {330, 230, 90, 60},   // Ranks
    {430, 230, 90, 60},   // Awards
};
const char* const NAMES[] = {"Gear", "Unlock", "Play", "Skins", "Daily", "Versus", "Ranks", "Awards"};

struct Case {
    int from;
    M move;
    int to;
};

TEST(FocusOrderTest, EachKeyFromEachPlaceLandsOnItsNeighbour) {
    const Case cases[] = {
        // Up the middle column, and stopping at the top.
        {Versus, M::Up, Play},
        {Play, M::Up, Unlock},
        {Unlock, M::Up, Gear},
        {Gear, M::Up, Gear},
        // Down from PLAY: the button straight below, not the nearer one to the side.
        {Play, M::Down, Versus},
        {Unlock, M::Down, Play},
        {Versus, M::Down, Versus},
        // Up from the row's ends: PLAY, which is nearer than UNLOCK even when off to the side.
        {Skins, M::Up, Play},
        {Awards, M::Up, Play},
        // Along the row, and stopping at its ends.
        {Skins, M::Right, Daily},
        {Daily, M::Right, Versus},
        {Ranks, M::Right, Awards},
        {Awards, M::Right, Awards},
        {Awards, M::Left, Ranks},
        {Skins, M::Left, Skins},
        // Down from the gear: the first thing below it.
        {Gear, M::Down, Unlock},
        // Tab: reading order, round at the ends.
        {Gear, M::Next, Unlock},
        {Play, M::Next, Skins},
        {Skins, M::Next, Daily},
        {Awards, M::Next, Gear},
        {Gear, M::Previous, Awards},
        {Skins, M::Previous, Play},
        // From nowhere: the screen's main control.
        {-1, M::Down, Play},
        {99, M::Next, Play},
    };
    for (const Case& c : cases) {
        std::string from = c.from >= 0 && c.from < 8 ? NAMES[c.from] : "nowhere";
        EXPECT_EQ(FocusOrder::Pick(MENU, c.from, c.move), c.to)
            << from << " moved " << static_cast<int>(c.move) << " should reach " << NAMES[c.to];
    }
}

TEST(FocusOrderTest, ReadingOrderAndTheMainControl) {
    EXPECT_EQ(FocusOrder::ReadingOrder(MENU), (std::vector<int>{Gear, Unlock, Play, Skins, Daily, Versus, Ranks, Awards}));
    EXPECT_EQ(FocusOrder::Default(MENU), Play);
    // Equal sizes: the first in reading order (RESUME over MENU in the pause menu).
    EXPECT_EQ(FocusOrder::Default({{100, 100, 200, 80}, {100, 300, 200, 80}}), 1);
    EXPECT_EQ(FocusOrder::Default({{0, 500, 100, 100}, {120, 500, 104, 104}, {240, 500, 100, 100}}), 0)
        << "a tile caught a little bigger is still one of equals";
    EXPECT_EQ(FocusOrder::Default({}), -1);
    EXPECT_EQ(FocusOrder::Pick({}, 0, M::Down), -1);
    // One control: every key stays on it.
    for (M m : {M::Up, M::Down, M::Left, M::Right, M::Next, M::Previous})
        EXPECT_EQ(FocusOrder::Pick({{0, 0, 10, 10}}, 0, m), 0);
}

}  // namespace
