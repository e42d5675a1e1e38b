// SPDX-License-Identifier: MIT
// Our physics layer against a raw Box2D world with the same bodies and joints, in one run.
// Scenes: hinge chains dropped onto the ground (they pile up and settle), and the same chains
// floating while their roots travel (every link is teleported each step, as while aiming). Each
// is stepped through PhysicsWorld::Simulate (the layer alone) and through Engine::Tick (whole
// frames with every component hook), and compared with raw b2World::Step. A frozen stack far
// from the chains shows what frozen links cost per step. Prints a JSON line with the ratios.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace engine;

constexpr int CHAINS = 40;
constexpr int LINKS = 8;
constexpr int STEPS = 250;  // five seconds of game time
constexpr int FROZEN = 400;
constexpr float STEP = 1.0f / 50.0f;
constexpr float LINK_WIDTH = 1.1f;
constexpr float LINK_HEIGHT = 0.3f;
const Vec2 TRAVEL{0.05f, 0.01f};

// Microseconds per step, by benchmark name.
std::map<std::string, double> gPerStepUs;

// One row, so every chain lands on the ground: the work then depends little on the last bits of
// a float, which differ between the two worlds (ours works anchors out through transforms).
Vec2 ChainOrigin(int c) {
    return {c * 10.0f - 200, 2};
}
Vec2 FrozenAt(int i) {
    return {400.0f + (i % 20) * 1.2f, (i / 20) * 0.35f};
}

// --- the raw world -----------------------------------------------------------------------------

struct RawScene {
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> links;
};

RawScene BuildRaw(bool floating, int frozen) {
    RawScene s;
    s.world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    b2BodyDef groundDef;
    b2Body* ground = s.world->CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided({-250, 0}, {250, 0});
    ground->CreateFixture(&edge, 0);
    for (int i = 0; i < frozen; ++i) {
        b2PolygonShape box;
        Vec2 p = FrozenAt(i);
        box.SetAsBox(LINK_WIDTH / 2, LINK_HEIGHT / 2, {p.x, p.y}, 0);
        ground->CreateFixture(&box, 0);
    }
    for (int c = 0; c < CHAINS; ++c) {
        b2Body* previous = nullptr;
        for (int i = 0; i < LINKS; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            Vec2 o = ChainOrigin(c);
            def.position.Set((0.5f + i) + o.x, o.y);
            def.angularDamping = 0.05f;
            def.gravityScale = floating ? 0 : 1;
            b2Body* body = s.world->CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(LINK_WIDTH / 2, LINK_HEIGHT / 2);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1;
            fd.friction = 0.4f;
            body->CreateFixture(&fd);
            if (previous) {
                b2RevoluteJointDef jd;
                jd.bodyA = previous;
                jd.bodyB = body;
                jd.localAnchorA.Set(0.5f, 0);
                jd.localAnchorB.Set(-0.5f, 0);
                s.world->CreateJoint(&jd);
            }
            s.links.push_back(body);
            previous = body;
        }
    }
    // Ours makes its joints in a first step before timing; so does this.
    s.world->Step(STEP, 8, 3);
    return s;
}

void StepRaw(RawScene& s, bool floating) {
    if (floating)
        for (b2Body* b : s.links) {
            // Moved bodies wake, as ours do: a travelling chain must answer what it touches.
            b->SetTransform(b->GetPosition() + b2Vec2(TRAVEL.x, TRAVEL.y), b->GetAngle());
            b->SetAwake(true);
        }
    s.world->Step(STEP, 8, 3);
}

// --- our layer ---------------------------------------------------------------------------------

// Moves its object each physics step, as the travelling ingredient does.
class Traveller : public Behaviour<Traveller> {
public:
    void FixedUpdate() override { transform().SetPosition(transform().position() + Vec3(TRAVEL)); }
};

struct OurScene {
    std::unique_ptr<Engine> engine;
    std::vector<SceneObject*> roots;
};

OurScene BuildOurs(bool floating, int frozen, bool travellers) {
    OurScene s;
    s.engine = std::make_unique<Engine>();
    SceneObject* ground = SceneObject::Create("Ground");
    ground->AddComponent<EdgeCollider2D>()->SetPoints({{-250, 0}, {250, 0}});
    for (int i = 0; i < frozen; ++i) {
        SceneObject* f = SceneObject::Create("Frozen");
        f->transform().SetPosition(Vec3(FrozenAt(i)));
        f->AddComponent<BoxCollider2D>()->SetSize({LINK_WIDTH, LINK_HEIGHT});
    }
    for (int c = 0; c < CHAINS; ++c) {
        SceneObject* root = SceneObject::Create("Ingredient");
        root->transform().SetPosition(Vec3(ChainOrigin(c)));
        if (travellers) root->AddComponent<Traveller>();
        Rigidbody2D* previous = nullptr;
        for (int i = 0; i < LINKS; ++i) {
            SceneObject* link = SceneObject::Create("Link", &root->transform());
            link->transform().SetLocalPosition({0.5f + i, 0, 0});
            auto* rb = link->AddComponent<Rigidbody2D>();
            rb->SetUseAutoMass(true);
            rb->SetGravityScale(floating ? 0 : 1);
            link->AddComponent<BoxCollider2D>()->SetSize({LINK_WIDTH, LINK_HEIGHT});
            if (previous) {
                auto* hinge = link->AddComponent<HingeJoint2D>();
                hinge->SetAnchor({-0.5f, 0});
                hinge->SetConnectedBody(previous);
            }
            previous = rb;
        }
        s.roots.push_back(root);
    }
    // Joints are made at the start of the first step: take it before timing.
    PhysicsWorld::Get().Simulate(STEP);
    return s;
}

// --- benchmarks --------------------------------------------------------------------------------

template <class F>
double TimeSteps(F&& step) {
    auto start = Clock::now();
    for (int i = 0; i < STEPS; ++i) step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double RunRaw(bool floating, int frozen) {
    RawScene s = BuildRaw(floating, frozen);
    return TimeSteps([&] { StepRaw(s, floating); });
}

double RunLayer(bool floating, int frozen) {
    OurScene s = BuildOurs(floating, frozen, false);
    PhysicsWorld& world = PhysicsWorld::Get();
    return TimeSteps([&] {
        if (floating)
            for (SceneObject* r : s.roots)
                r->transform().SetPosition(r->transform().position() + Vec3(TRAVEL));
        world.Simulate(STEP);
    });
}

double RunFrames(bool floating, int frozen) {
    OurScene s = BuildOurs(floating, frozen, floating);
    return TimeSteps([&] { s.engine->Tick(STEP); });
}

// The machine is shared: the variants take turns within each iteration and the fastest run of
// each counts, so a busy moment does not land on one side only.
void Compare(benchmark::State& state, const char* scene, bool floating, int frozen) {
    double best[3] = {1e9, 1e9, 1e9};
    for (auto _ : state) {
        double t[3] = {RunRaw(floating, frozen), RunLayer(floating, frozen), RunFrames(floating, frozen)};
        for (int i = 0; i < 3; ++i) best[i] = std::min(best[i], t[i]);
        state.SetIterationTime(t[0] + t[1] + t[2]);
    }
    const char* names[3] = {"raw", "layer", "frames"};
    for (int i = 0; i < 3; ++i) {
        double us = best[i] / STEPS * 1e6;
        gPerStepUs[std::string(names[i]) + "_" + scene] = us;
        state.counters[std::string(names[i]) + "_us"] = us;
    }
}

void BM_Falling(benchmark::State& state) {
    Compare(state, "fall", false, 0);
}
void BM_Travelling(benchmark::State& state) {
    Compare(state, "travel", true, 0);
}
void BM_FallingBesideFrozenStack(benchmark::State& state) {
    Compare(state, "frozen", false, FROZEN);
}

BENCHMARK(BM_Falling)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Travelling)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FallingBesideFrozenStack)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetInfoEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto us = [](const std::string& name) {
        auto it = gPerStepUs.find(name);
        return it == gPerStepUs.end() ? 0.0 : it->second;
    };
    auto ratio = [&](const std::string& a, const std::string& b) { return us(b) > 0 ? us(a) / us(b) : 0.0; };
    if (us("raw_fall") > 0)
        std::printf(
            "{\"bodies\":%d,\"joints\":%d,\"steps\":%d,\"raw_fall_us\":%.1f,\"layer_fall_us\":%.1f,"
            "\"frames_fall_us\":%.1f,\"raw_travel_us\":%.1f,\"layer_travel_us\":%.1f,\"frames_travel_us\":%."
            "1f,"
            "\"ratio_layer_fall\":%.2f,\"ratio_layer_travel\":%.2f,\"ratio_frames_fall\":%.2f,"
            "\"ratio_frames_travel\":%.2f,\"frozen\":%d,\"layer_frozen_over_none\":%.2f,"
            "\"raw_frozen_over_none\":%.2f}\n",
            CHAINS * LINKS, CHAINS * (LINKS - 1), STEPS, us("raw_fall"), us("layer_fall"),
            us("frames_fall"), us("raw_travel"), us("layer_travel"), us("frames_travel"),
            ratio("layer_fall", "raw_fall"), ratio("layer_travel", "raw_travel"),
            ratio("frames_fall", "raw_fall"), ratio("frames_travel", "raw_travel"), FROZEN,
            ratio("layer_frozen", "layer_fall"), ratio("raw_frozen", "raw_fall"));
    return 0;
}
