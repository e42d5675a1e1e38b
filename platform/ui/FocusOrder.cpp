// SPDX-License-Identifier: MIT
#include "platform/ui/FocusOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

Vec2 Centre(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Distance between two intervals on one axis, 0 when they overlap.
float Gap(float a0, float a1, float b0, float b1) {
    return std::max({0.0f, b0 - a1, a0 - b1});
}

}  // namespace

std::vector<int> FocusOrder::ReadingOrder(const std::vector<Rect>& rects) {
    std::vector<int> byTop(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) byTop[i] = static_cast<int>(i);
    std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) {
        return Centre(rects[static_cast<size_t>(a)]).y > Centre(rects[static_cast<size_t>(b)]).y;
    });
    std::vector<int> out;
    out.reserve(rects.size());
    size_t rowStart = 0;
    for (size_t i = 0; i < byTop.size(); ++i) {
        const Rect& first = rects[static_cast<size_t>(byTop[rowStart])];
        const Rect& r = rects[static_cast<size_t>(byTop[i])];
        bool sameRow = std::fabs(Centre(r).y - Centre(first).y) < std::min(r.height, first.height) / 2;
        if (!sameRow) {
            std::stable_sort(byTop.begin() + static_cast<long>(rowStart), byTop.begin() + static_cast<long>(i),
                             [&](int a, int b) { return rects[static_cast<size_t>(a)].x < rects[static_cast<size_t>(b)].x; });
            rowStart = i;
        }
    }
    std::stable_sort(byTop.begin() + static_cast<long>(rowStart), byTop.end(),
                     [&](int a, int b) { return rects[static_cast<size_t>(a)].x < rects[static_cast<size_t>(b)].x; });
    out = byTop;
    return out;
}

int FocusOrder::Default(const std::vector<Rect>& rects) {
    int best = -1;
    float bestArea = -1;
    for (int i : ReadingOrder(rects)) {
        const Rect& r = rects[static_cast<size_t>(i)];
        float area = r.width * r.height;
        // Clearly larger only: a row of equal tiles, one caught a little bigger by its
        // animation, still starts at the first.
        if (area > bestArea * 1.1f) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

int FocusOrder::Pick(const std::vector<Rect>& rects, int from, Move move) {
    if (rects.empty()) return -1;
    if (from < 0 || from >= static_cast<int>(rects.size())) return Default(rects);
    if (move == Move::Next || move == Move::Previous) {
        std::vector<int> order = ReadingOrder(rects);
        auto at = std::find(order.begin(), order.end(), from) - order.begin();
        long n = static_cast<long>(order.size());
        long step = move == Move::Next ? 1 : n - 1;
        return order[static_cast<size_t>((at + step) % n)];
    }
    const Rect& a = rects[static_cast<size_t>(from)];
    Vec2 dir = move == Move::Up     ? Vec2{0, 1}
               : move == Move::Down ? Vec2{0, -1}
               : move == Move::Left ? Vec2{-1, 0}
                                    : Vec2{1, 0};
    bool vertical = dir.x == 0;
    Vec2 ca = Centre(a);
    int best = from;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        const Rect& b = rects[i];
        Vec2 cb = Centre(b);
        Vec2 d = cb - ca;
        // How far it lies that way, and how far off to the side: a neighbour straight across
        // beats a nearer one far to the side.
        // Only what lies past the edge counts: a neighbour in the same row a little higher is
        // not "up".
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= (vertical ? a.height : a.width) / 2) continue;
        float side = vertical ? Gap(a.x, a.xMax(), b.x, b.xMax()) : Gap(a.y, a.yMax(), b.y, b.yMax());
        float offset = vertical ? std::fabs(d.x) : std::fabs(d.y);
        float score = along + 2 * side + 0.1f * offset;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace engine
