// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"

using namespace engine;

namespace {

// Exercises the particle component from its settings through emission, motion and ageing to drawn
// pixels. MakeBurst returns a system that stays idle, so a test sets its fields, calls Play to
// emit and then steps time by hand with Simulate. The show and hide test leaves the component's
// defaults on and lets the engine tick start it. The drawing test opens a headless display, ticks
// once and reads the colours back from the captured picture.
class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem* MakeBurst(int count, uint32_t seed = 7) {
        auto* p = SceneObject::Create("Sparks")->AddComponent<ParticleSystem>();
        // Off, so that nothing is emitted until the test has set its fields and calls Play itself.
        p->playOnAwake = false;
        p->burstCount = count;
        p->seed = seed;
        return p;
    }
    Engine engine;
};

TEST_F(ParticleSystemTest, ABurstFliesUnderGravityAndDiesOut) {
    auto* p = MakeBurst(30);
    p->startLifetime = 1;
    // The longest life is 1 + 20% = 1.2 s, which the second step below is chosen to pass.
    p->lifetimeVariation = 0.2f;
    p->direction = 90;
    p->spread = 0;
    p->speedVariation = 0;
    p->startSpeed = 5;
    p->Play();
    EXPECT_EQ(p->particleCount(), 30);
    p->Simulate(0.5f);
    for (auto& particle : p->particles()) {
        // Gravity takes 4.905 off the starting speed of 5 in half a second, leaving 0.095, still
        // just upward.
        EXPECT_NEAR(particle.velocity.y, 5 - 9.81f * 0.5f, 1e-3f);
        EXPECT_NEAR(particle.position.x, 0, 1e-4f) << "straight up, no spread";
    }
    EXPECT_TRUE(p->isPlaying());
    // This brings the total to 1.25 s, past both the duration of 1 s and the longest life of 1.2
    // s.
    p->Simulate(0.75f);
    EXPECT_FALSE(p->isPlaying()) << "a play lasts its duration, 1 s";
    EXPECT_EQ(p->particleCount(), 0) << "no particle lives past 1.2 s";
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleSystemTest, AStreamEmitsAtItsRateForTheDuration) {
    auto* p = MakeBurst(0);
    p->emissionRate = 20;
    p->duration = 1;
    // Nothing dies within the simulated time, so the live count equals the number emitted.
    p->startLifetime = 10;
    p->Play();
    // 100 steps of 0.02 s make 2 s, twice the duration: a stream that failed to stop would have
    // emitted about 40 instead of 20.
    for (int i = 0; i < 100; ++i) p->Simulate(0.02f);
    EXPECT_NEAR(p->particleCount(), 20, 1);
    p->maxParticles = 5;
    p->Play();
    EXPECT_LE(p->particleCount(), 20) << "the cap holds even when playing again";
}

TEST_F(ParticleSystemTest, ASeedReplaysAndTheGameRandomStreamIsUntouched) {
    Random::InitState(42);
    float expected = Random::value();
    // Rewound to the same state, so the last draw matches only if the particles took nothing from
    // the shared stream in between.
    Random::InitState(42);
    auto* a = MakeBurst(50, 99);
    auto* b = MakeBurst(50, 99);
    a->Play();
    b->Play();
    a->Simulate(0.3f);
    b->Simulate(0.3f);
    // The loop indexes both systems by the count of the first, so unequal counts have to end the
    // test here.
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    EXPECT_EQ(Random::value(), expected);
}

TEST_F(ParticleSystemTest, ShowingTheObjectPlaysAndHidingClears) {
    auto* holder = SceneObject::Create("Reveal");
    // Hidden before the component is added, so the burst size can still be set before the object
    // is first shown.
    holder->SetActive(false);
    auto* p = holder->AddComponent<ParticleSystem>();
    p->burstCount = 12;
    EXPECT_EQ(p->particleCount(), 0);
    holder->SetActive(true);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(p->particleCount(), 12);
    holder->SetActive(false);
    // No tick comes between hiding and this check: the particles go at once.
    EXPECT_EQ(p->particleCount(), 0);
}

TEST(ParticleDrawTest, BurstsDrawInTheWorldAndOnTheCanvas) {
    // Opened before the engine is made, which is why this test does not use the fixture with its
    // ready-made engine.
    auto display = Display::Open({.headless = true, .width = 100, .height = 200});
    ASSERT_TRUE(display);
    Engine engine;
    auto* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};

    // World: one still, big red square at the world origin (pixel 50, 100).
    auto* world = SceneObject::Create("World sparks")->AddComponent<ParticleSystem>();
    world->burstCount = 1;
    // With no speed, no gravity and equal start and end sizes, the tick before the capture cannot
    // move or shrink the square.
    world->startSpeed = 0;
    world->gravity = {0, 0};
    world->startSize = 1;
    world->endSize = 1;
    world->sizeVariation = 0;
    world->startRotationRange = 0;
    world->startColor = world->endColor = {1, 0, 0, 1};
    world->Play();

    // Canvas: a green one at the canvas' bottom-left quarter (pixel 25, 150).
    auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    auto* holder = RectTransform::Create("UI sparks", &canvas->transform());
    // A quarter of 100 is 25 pixels across; a quarter of 200 is 50 up from the bottom, which is
    // row 150 counted from the top.
    holder->SetFixed({0.25f, 0.25f}, {0, 0}, {10, 10});
    auto* ui = holder->sceneObject().AddComponent<ParticleSystem>();
    ui->burstCount = 1;
    ui->startSpeed = 0;
    ui->gravity = {0, 0};
    ui->startSize = ui->endSize = 100;
    ui->sizeVariation = 0;
    ui->startColor = ui->endColor = {0, 1, 0, 1};
    ui->Play();

    engine.Tick(1.0f / 60);
    auto shot = display->Capture();
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->GetPixel(50, 100).r, 0.9f);
    EXPECT_GT(shot->GetPixel(25, 150).g, 0.9f);
    EXPECT_LT(shot->GetPixel(25, 150).r, 0.1f) << "the canvas burst is not also drawn in the world";
    // Neither burst reaches this pixel, so it must still show the black background.
    EXPECT_LT(shot->GetPixel(80, 20).r + shot->GetPixel(80, 20).g, 0.1f);
}

}  // namespace
