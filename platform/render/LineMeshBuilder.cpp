// SPDX-License-Identifier: MIT
#include "platform/render/LineMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float MERGE_DISTANCE = 1e-3f;  // pixels

Vec2 Perp(Vec2 d) {
    return {-d.y, d.x};
}
Vec2 Normalized(Vec2 v) {
    float l = v.Length();
    return l > 0 ? v / l : Vec2{0, 0};
}
Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}

// Solid core radius, outer (transparent) radius and the core's coverage for a half width.
struct Edge {
    float core, outer, coverage;
};
Edge EdgeOf(float halfWidth, float feather) {
    float f = std::max(0.0f, feather) * 0.5f;
    if (halfWidth >= f) return {halfWidth - f, halfWidth + f, 1};
    // Thinner than the fringe: keep it visible, fainter.
    return {0, halfWidth + f, f > 0 ? halfWidth / f : 1};
}

}  // namespace

int LineMeshBuilder::Add(Vec2 pos, Color c, Vec2 uv) {
    vertices_.push_back({pos, c, uv});
    return static_cast<int>(vertices_.size()) - 1;
}

void LineMeshBuilder::AddSegment(const Point& a, const Point& b, float feather) {
    Vec2 d = Normalized(b.position - a.position);
    Vec2 n = Perp(d);
    Edge ea = EdgeOf(a.halfWidth, feather), eb = EdgeOf(b.halfWidth, feather);
    auto ring = [&](const Point& p, const Edge& e, float sign) {
        // v = 0 on the +normal side, 1 on the other.
        float vCore = e.outer > 0 ? 0.5f - sign * 0.5f * e.core / e.outer : 0.5f;
        float vOuter = 0.5f - sign * 0.5f;
        int outer = Add(p.position + n * (sign * e.outer), WithAlpha(p.color, 0), {p.u, vOuter});
        int core = Add(p.position + n * (sign * e.core), WithAlpha(p.color, e.coverage), {p.u, vCore});
        return std::pair{outer, core};
    };
    auto [aLo, aLc] = ring(a, ea, +1);
    auto [aRo, aRc] = ring(a, ea, -1);
    auto [bLo, bLc] = ring(b, eb, +1);
    auto [bRo, bRc] = ring(b, eb, -1);
    indices_.insert(indices_.end(), {aLc, aRc, bRc, aLc, bRc, bLc,    // body
                                     aLo, aLc, bLc, aLo, bLc, bLo,    // fringe, + side
                                     aRc, aRo, bRo, aRc, bRo, bRc});  // fringe, - side
}

void LineMeshBuilder::AddDisc(const Point& p, Vec2 normal, float feather) {
    Edge e = EdgeOf(p.halfWidth, feather);
    if (e.outer <= 0) return;
    // About one corner every three pixels of rim, enough to look round at any size.
    int segments = std::clamp(static_cast<int>(std::ceil(2 * math::PI * e.outer / 3.0f)), 8, 64);
    Vec2 nn = normal.Length() > 0 ? normal : Vec2{0, 1};
    int centre = Add(p.position, WithAlpha(p.color, e.coverage), {p.u, 0.5f});
    int first = static_cast<int>(vertices_.size());
    for (int i = 0; i < segments; ++i) {
        float ang = 2 * math::PI * static_cast<float>(i) / static_cast<float>(segments);
        Vec2 dir{std::cos(ang), std::sin(ang)};
        float across = dir.x * nn.x + dir.y * nn.y;  // -1..1 along the line's normal
        float vCore = 0.5f - 0.5f * across * (e.outer > 0 ? e.core / e.outer : 0);
        Add(p.position + dir * e.core, WithAlpha(p.color, e.coverage), {p.u, vCore});
        Add(p.position + dir * e.outer, WithAlpha(p.color, 0), {p.u, 0.5f - 0.5f * across});
    }
    for (int i = 0; i < segments; ++i) {
        int c0 = first + 2 * i, o0 = c0 + 1;
        int c1 = first + 2 * ((i + 1) % segments), o1 = c1 + 1;
        indices_.insert(indices_.end(), {centre, c0, c1, c0, o0, o1, c0, o1, c1});
    }
}

void LineMeshBuilder::Build(std::span<const Point> points, const Options& options) {
    vertices_.clear();
    indices_.clear();
    clean_.clear();
    for (const Point& p : points) {
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.halfWidth))
            continue;
        Point q = p;
        q.halfWidth = std::max(0.0f, q.halfWidth);
        if (!clean_.empty() && Vec2::Distance(clean_.back().position, q.position) < MERGE_DISTANCE) {
            clean_.back().halfWidth = std::max(clean_.back().halfWidth, q.halfWidth);
            continue;
        }
        clean_.push_back(q);
    }
    bool loop = options.loop && clean_.size() > 2;
    if (loop && Vec2::Distance(clean_.front().position, clean_.back().position) < MERGE_DISTANCE)
        clean_.pop_back();
    const size_t n = clean_.size();
    if (n == 0) return;
    if (n == 1) {
        if (options.roundCaps) AddDisc(clean_[0], {0, 1}, options.feather);
        return;
    }
    size_t segments = loop ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) AddSegment(clean_[i], clean_[(i + 1) % n], options.feather);
    for (size_t i = 0; i < n; ++i) {
        bool end = !loop && (i == 0 || i == n - 1);
        if (end ? !options.roundCaps : !options.roundJoins) continue;
        Vec2 before = (loop || i > 0) ? clean_[(i + n - 1) % n].position : clean_[i].position;
        Vec2 after = (loop || i + 1 < n) ? clean_[(i + 1) % n].position : clean_[i].position;
        AddDisc(clean_[i], Perp(Normalized(after - before)), options.feather);
    }
}

}  // namespace engine
