// SPDX-License-Identifier: MIT
// The cost of a frame of the real headless game with a stack of 10, 50 and 200 frozen
// ingredients, rendering on and off, beside a raw Box2D world that holds the same bodies,
// fixtures and joints as the live scene at that moment, stepped the same way, in the same run.
//
// The stack is made by the game, not faked: the main scene runs in a real engine with a headless
// display, a game starts through the game manager, and each ingredient the spawner sends is
// dropped by a scripted tap (the spawner's own drop), falls, splats, settles and freezes
// through the game's own code. By default each one is first lifted to just above the top of the
// stack, centred over the bun, so that 200 of them stand; with --played the bot waits instead
// until the ingredient's course carries it over the bun, as a player would, and the game's one
// continue is used on the first loss (a stack that high rarely survives a second). While the
// frames are timed the next ingredient travels its course (the player is aiming), so every
// physics step teleports its links.
//
// The raw world is a copy of the live b2World (bodies, fixtures, mass, joints; layers become
// Box2D filter bits), and each raw step moves the travelling links by the distance the live
// root moved in the same step of the timed frames. Frames are 1/60 s and the fixed step 1/50 s,
// so the raw side runs exactly the steps the timed frames ran; "raw ms" is that time divided by
// the frame count. Prints a table and a JSON line.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FrameFloor.h"
#include "testsupport/HeadlessGame.h"
#include "game/round/Segment.h"
#include "platform/engine/Log.h"
#include "platform/flags/FlagTable.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsBackend.h"  // read only: the live b2World is copied
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Display.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"

namespace {

using namespace benchgame;

constexpr int TIMED_FRAMES = 120;  // two seconds of game per measurement
constexpr int ROUNDS = 7;          // the fastest round of each side counts
bool gPlaced = true;

// --- the raw world -----------------------------------------------------------------------------

struct RawWorld {
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> travelling;
    int bodies = 0, fixtures = 0, joints = 0;
};

// A copy of `live` as it stands: the same bodies with their motion and mass, the same fixtures
// (the layer matrix as category and mask bits, which is how Box2D itself filters), the same
// joints. Contacts are not copied; the warm-up steps make them.
RawWorld CopyWorld(engine::PhysicsWorld& physics, const std::unordered_set<const void*>& travellers) {
    b2World& live = physics.backend().world();
    RawWorld raw;
    raw.world = std::make_unique<b2World>(live.GetGravity());
    std::unordered_map<const b2Body*, b2Body*> copies;
    for (b2Body* b = live.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = raw.world->CreateBody(&def);
        copies[b] = copy;
        ++raw.bodies;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            if (const engine::Collider2D* c = engine::PhysicsBackend::ColliderOf(f)) {
                int layer = c->filterLayer();
                fd.filter.categoryBits = static_cast<uint16_t>(1u << (layer % 16));
                uint32_t mask = physics.GetLayerCollisionMask(layer);
                uint16_t bits = 0;
                for (int l = 0; l < 32; ++l)
                    if ((mask >> l) & 1u) bits |= static_cast<uint16_t>(1u << (l % 16));
                fd.filter.maskBits = bits;
            }
            copy->CreateFixture(&fd);
            ++raw.fixtures;
        }
        if (def.type == b2_dynamicBody) {
            b2MassData md;
            b->GetMassData(&md);
            copy->SetMassData(&md);
        }
        if (travellers.count(reinterpret_cast<const void*>(b->GetUserData().pointer)))
            raw.travelling.push_back(copy);
    }
    for (b2Joint* j = live.GetJointList(); j; j = j->GetNext()) {
        b2Body* a = copies.at(j->GetBodyA());
        b2Body* b = copies.at(j->GetBodyB());
        if (j->GetType() == e_revoluteJoint) {
            auto* r = static_cast<b2RevoluteJoint*>(j);
            b2RevoluteJointDef def;
            def.bodyA = a;
            def.bodyB = b;
            def.localAnchorA = r->GetLocalAnchorA();
            def.localAnchorB = r->GetLocalAnchorB();
            def.referenceAngle = r->GetReferenceAngle();
            def.enableLimit = r->IsLimitEnabled();
            def.lowerAngle = r->GetLowerLimit();
            def.upperAngle = r->GetUpperLimit();
            def.enableMotor = r->IsMotorEnabled();
            def.motorSpeed = r->GetMotorSpeed();
            def.maxMotorTorque = r->GetMaxMotorTorque();
            def.collideConnected = r->GetCollideConnected();
            raw.world->CreateJoint(&def);
        } else if (j->GetType() == e_weldJoint) {
            auto* w = static_cast<b2WeldJoint*>(j);
            b2WeldJointDef def;
            def.bodyA = a;
            def.bodyB = b;
            def.localAnchorA = w->GetLocalAnchorA();
            def.localAnchorB = w->GetLocalAnchorB();
            def.referenceAngle = w->GetReferenceAngle();
            def.stiffness = w->GetStiffness();
            def.damping = w->GetDamping();
            def.collideConnected = w->GetCollideConnected();
            raw.world->CreateJoint(&def);
        } else {
            throw std::logic_error("the game made a joint type this copy does not know");
        }
        ++raw.joints;
    }
    return raw;
}

std::unique_ptr<HeadlessGame> gGame;

struct Row {
    int n = 0;
    double renderOnMs = 0, renderOffMs = 0, rawMs = 0, rawStepUs = 0;
    double trianglesOnlyMs = 0;  // drawn as plain triangles
    int steps = 0, bodies = 0, fixtures = 0, joints = 0, dynamic = 0;
    int sceneObjects = 0;
    double peakMb = 0, rssMb = 0;
    FrameFloor floor;
};
std::vector<Row> gRows;

double TimeFrames(HeadlessGame& g, bool render) {
    engine::Renderer::Get().SetEnabled(render);
    auto start = Clock::now();
    g.Frames(TIMED_FRAMES);
    double s = Seconds(start);
    engine::Renderer::Get().SetEnabled(false);
    return s;
}

double TimeRaw(RawWorld& raw, const std::vector<b2Vec2>& steps, int velocityIterations,
               int positionIterations) {
    auto start = Clock::now();
    for (const b2Vec2& d : steps) {
        for (b2Body* b : raw.travelling) {
            // Moved bodies wake, as ours do: a travelling chain must answer what it touches.
            b->SetTransform(b->GetPosition() + d, b->GetAngle());
            b->SetAwake(true);
        }
        raw.world->Step(engine::Time::fixedDeltaTime, velocityIterations, positionIterations);
    }
    return Seconds(start);
}

void BM_Stack(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    HeadlessGame& g = *gGame;
    g.GrowStackTo(n);
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Get();

    std::unordered_set<const void*> travellers;
    if (Ingredient* t = g.Travelling())
        for (auto& segment : t->Segments)
            if (segment && segment->Rigidbody) travellers.insert(segment->Rigidbody.get());
    RawWorld raw = CopyWorld(physics, travellers);
    const int vi = physics.velocityIterations(), pi = physics.positionIterations();
    // Warm-up on both sides: contacts, caches, the first travel.
    g.StartRecording();
    TimeFrames(g, false);
    TimeRaw(raw, g.StopRecording(), vi, pi);

    double best[3] = {1e9, 1e9, 1e9};
    double bestTriangles = 1e9;
    int steps = 0;
    for (auto _ : state) {
        g.StartRecording();
        double off = TimeFrames(g, false);
        std::vector<b2Vec2> recorded = g.StopRecording();
        double on = TimeFrames(g, true);
        g.display().device().SetFastPathsEnabled(false);
        double triangles = TimeFrames(g, true);
        g.display().device().SetFastPathsEnabled(true);
        bestTriangles = std::min(bestTriangles, triangles);
        double rawS = TimeRaw(raw, recorded, vi, pi);
        steps = static_cast<int>(recorded.size());
        best[0] = std::min(best[0], on);
        best[1] = std::min(best[1], off);
        best[2] = std::min(best[2], rawS);
        state.SetIterationTime(on + off + rawS);
    }
    Row row;
    row.floor = MeasureFloor(g, ROUNDS * 4);
    row.n = g.frozen();
    row.renderOnMs = best[0] / TIMED_FRAMES * 1e3;
    row.trianglesOnlyMs = bestTriangles / TIMED_FRAMES * 1e3;
    row.renderOffMs = best[1] / TIMED_FRAMES * 1e3;
    row.rawMs = best[2] / TIMED_FRAMES * 1e3;
    row.steps = steps;
    row.rawStepUs = steps > 0 ? best[2] / steps * 1e6 : 0;
    row.bodies = raw.bodies;
    row.fixtures = raw.fixtures;
    row.joints = raw.joints;
    row.dynamic = static_cast<int>(raw.travelling.size());
    row.sceneObjects = static_cast<int>(g.engine().activeScene().objectCount());
    std::tie(row.peakMb, row.rssMb) = ResidentMb();
    gRows.push_back(row);
    state.counters["render_on_ms"] = row.renderOnMs;
    state.counters["render_off_ms"] = row.renderOffMs;
    state.counters["raw_ms"] = row.rawMs;
    state.counters["ratio_off_raw"] = row.renderOffMs / row.rawMs;
    state.counters["peak_mb"] = row.peakMb;
}

BENCHMARK(BM_Stack)->Arg(10)->Arg(50)->Arg(200)->Iterations(ROUNDS)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetInfoEnabled(false);
    benchmark::Initialize(&argc, argv);
    flags::FlagTable t;
    t.Switch("--played", "", [] { gPlaced = false; });
    if (const auto parsed = t.Parse({argv + 1, argv + argc}); parsed.error) {
        std::fprintf(stderr, "FrameBench: unknown option %s (benchmark options, or --played)\n",
                     parsed.error->flag.c_str());
        return 2;
    }
    try {
        gGame = std::make_unique<HeadlessGame>(gPlaced);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FrameBench: %s\n", e.what());
        gGame.reset();
        return 1;
    }
    int losses = gGame->losses();
    double buildSeconds = gGame->buildSeconds();
    gGame.reset();
    benchmark::Shutdown();
    if (gRows.empty()) return 0;

    std::printf("\nframes of %d, 1/60 s each; raw = the same steps of a copy of the live b2World\n",
                TIMED_FRAMES);
    std::printf("%5s %10s %11s %8s %9s %10s %6s %7s %9s %6s %8s\n", "N", "render on", "render off", "raw",
                "off/raw", "raw step", "steps", "bodies", "fixtures", "joints", "peak RSS");
    for (const Row& r : gRows)
        std::printf("%5d %8.3fms %9.4fms %6.4fms %9.2f %8.1fus %6d %7d %9d %6d %6.1fMB\n", r.n, r.renderOnMs,
                    r.renderOffMs, r.rawMs, r.renderOffMs / r.rawMs, r.rawStepUs, r.steps, r.bodies,
                    r.fixtures, r.joints, r.peakMb);
    // A drawn frame beside its floor: the frame without drawing plus its covered rectangles
    // filled plainly (blended; the opaque fill for comparison). The goal: at most 1.5 times.
    // "triangles": the same frames drawn as plain triangles (no rectangles, no kept pictures).
    std::printf("%5s %10s %10s %10s %10s %8s %12s %10s\n", "N", "render on", "floor", "fill", "opaque", "rects",
                "on/floor", "triangles");
    for (const Row& r : gRows) {
        double floorMs = r.renderOffMs + r.floor.blendedMs;
        std::printf("%5d %8.3fms %8.3fms %8.3fms %8.3fms %8zu %7.2f %s %8.3fms\n", r.n, r.renderOnMs, floorMs,
                    r.floor.blendedMs, r.floor.opaqueMs, r.floor.rects, r.renderOnMs / floorMs,
                    r.renderOnMs <= 1.5 * floorMs ? "met" : "missed", r.trianglesOnlyMs);
    }
    const Row& first = gRows.front();
    const Row& last = gRows.back();
    std::printf("frozen stack %d -> %d: render off x%.2f, raw x%.2f, render on x%.2f\n", first.n, last.n,
                last.renderOffMs / first.renderOffMs, last.rawMs / first.rawMs,
                last.renderOnMs / first.renderOnMs);
    std::printf("stack made in %.1f s (%s), %d lost on the way\n", buildSeconds,
                gPlaced ? "each lifted over the top, then tapped" : "tapped when its course passed over",
                losses);
    // The goals: a frame without drawing at most 1.3 times the raw step of the same world, the
    // tallest stack under 2 ms a frame, frozen ingredients free per frame, memory under 150 MB.
    auto verdict = [](bool ok) { return ok ? "met" : "missed"; };
    std::printf(
        "goals: off/raw <= 1.3 at N=%d: %s (%.2f); N=%d under 2 ms: render off %s, render on %s; "
        "flat with the stack (off x%.2f): %s; peak RSS < 150 MB: %s (%.1f MB)\n",
        last.n, verdict(last.renderOffMs <= 1.3 * last.rawMs), last.renderOffMs / last.rawMs, last.n,
        verdict(last.renderOffMs < 2), verdict(last.renderOnMs < 2), last.renderOffMs / first.renderOffMs,
        verdict(last.renderOffMs <= 1.15 * first.renderOffMs), verdict(last.peakMb < 150), last.peakMb);

    std::printf("{\"frames\":%d", TIMED_FRAMES);
    for (const Row& r : gRows)
        std::printf(
            ",\"n%d\":{\"render_on_ms\":%.3f,\"render_off_ms\":%.4f,\"raw_ms\":%.4f,\"ratio_off_raw\":%.2f,"
            "\"ratio_on_raw\":%.2f,\"raw_step_us\":%.1f,\"bodies\":%d,\"fixtures\":%d,\"joints\":%d,"
            "\"objects\":%d,\"peak_rss_mb\":%.1f,\"floor_ms\":%.3f,\"ratio_on_floor\":%.2f}",
            r.n, r.renderOnMs, r.renderOffMs, r.rawMs, r.renderOffMs / r.rawMs, r.renderOnMs / r.rawMs,
            r.rawStepUs, r.bodies, r.fixtures, r.joints, r.sceneObjects, r.peakMb,
            r.renderOffMs + r.floor.blendedMs, r.renderOnMs / (r.renderOffMs + r.floor.blendedMs));
    std::printf(",\"frozen_off_ratio\":%.2f,\"losses\":%d}\n", last.renderOffMs / first.renderOffMs, losses);
    return 0;
}
