// SPDX-License-Identifier: MIT
#include "platform/render/LineMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float MERGE_DISTANCE = 1e-3f;  // pixels
constexpr float JOIN_OVERLAP = 1.5f;     // pixels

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

void LineMeshBuilder::AddSegment(Point a, Point b, float feather, bool extendA, bool extendB) {
    Vec2 d = Normalized(b.position - a.position);
    // Pieces that meet at a join or a cap overlap by a pixel or so: software rasterisers snap
    // corners to a coarse grid and would leave single pixels uncovered where edges only touch.
    if (extendA) a.position = a.position - d * std::min(JOIN_OVERLAP, 0.5f * a.halfWidth);
    if (extendB) b.position = b.position + d * std::min(JOIN_OVERLAP, 0.5f * b.halfWidth);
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

void LineMeshBuilder::AddArc(const Point& p, Vec2 from, float sweep, Vec2 normal, float feather) {
    Edge e = EdgeOf(p.halfWidth, feather);
    if (e.outer <= 0 || sweep == 0) return;
    // Enough corners that the rim strays less than a quarter pixel from the true circle.
    float step = 2 * std::acos(std::max(-1.0f, 1 - 0.25f / std::max(e.outer, 0.25f)));
    int segments = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 0.05f))), 1, 64);
    Vec2 nn = normal.Length() > 0 ? normal : Vec2{0, 1};
    float a0 = std::atan2(from.y, from.x);
    if (std::fabs(sweep) < 2 * math::PI) {
        // Reach a pixel into the neighbouring quads on both sides: rasterisers leave hairline
        // cracks where a fan edge only partly meets a quad's edge.
        float overlap = std::clamp(1.0f / e.outer, 0.02f, 0.5f);
        float dir = sweep > 0 ? 1.0f : -1.0f;
        a0 -= dir * overlap;
        sweep += dir * 2 * overlap;
    }
    int centre = Add(p.position, WithAlpha(p.color, e.coverage), {p.u, 0.5f});
    int first = static_cast<int>(vertices_.size());
    for (int i = 0; i <= segments; ++i) {
        float ang = a0 + sweep * static_cast<float>(i) / static_cast<float>(segments);
        Vec2 dir{std::cos(ang), std::sin(ang)};
        float across = dir.x * nn.x + dir.y * nn.y;  // -1..1 along the line's normal
        float vCore = 0.5f - 0.5f * across * (e.outer > 0 ? e.core / e.outer : 0);
        Add(p.position + dir * e.core, WithAlpha(p.color, e.coverage), {p.u, vCore});
        Add(p.position + dir * e.outer, WithAlpha(p.color, 0), {p.u, 0.5f - 0.5f * across});
    }
    for (int i = 0; i < segments; ++i) {
        int c0 = first + 2 * i, o0 = c0 + 1, c1 = c0 + 2, o1 = c0 + 3;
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
        if (options.roundCaps) AddArc(clean_[0], {1, 0}, 2 * math::PI, {0, 1}, options.feather);
        return;
    }
    size_t segments = loop ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        size_t j = (i + 1) % n;
        // Butt ends stay exact; everything else overlaps its neighbour.
        bool startIsEnd = !loop && i == 0, endIsEnd = !loop && j == n - 1;
        AddSegment(clean_[i], clean_[j], options.feather, !startIsEnd || options.roundCaps,
                   !endIsEnd || options.roundCaps);
    }
    for (size_t i = 0; i < n; ++i) {
        bool first = !loop && i == 0, last = !loop && i == n - 1;
        if (first || last) {
            if (!options.roundCaps) continue;
            // Half a disc beyond the end, from one side of the line round to the other.
            Vec2 d = first ? Normalized(clean_[1].position - clean_[0].position)
                           : Normalized(clean_[i].position - clean_[i - 1].position);
            Vec2 nrm = Perp(d);
            AddArc(clean_[i], first ? nrm : -nrm, math::PI, nrm, options.feather);
            continue;
        }
        if (!options.roundJoins) continue;
        Vec2 d0 = Normalized(clean_[i].position - clean_[(i + n - 1) % n].position);
        Vec2 d1 = Normalized(clean_[(i + 1) % n].position - clean_[i].position);
        float cross = d0.x * d1.y - d0.y * d1.x, dot = d0.x * d1.x + d0.y * d1.y;
        float turn = std::atan2(cross, dot);  // signed turn angle, -pi..pi
        if (std::fabs(turn) < 1e-4f) continue;
        // The gap between the two segments' ends opens on the outer side of the turn: from the
        // first segment's normal on that side to the second's, turning with the line.
        float side = turn > 0 ? -1.0f : 1.0f;
        AddArc(clean_[i], Perp(d0) * side, turn, Normalized(Perp(d0 + d1)), options.feather);
    }
}

}  // namespace engine
