// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/TweenManager.h"
#include "platform/engine/tween/Tweens.h"

using namespace engine;

namespace {

// Something with a colour and an alpha, as the interface classes have.
class Swatch : public Behaviour<Swatch> {
public:
    Color color{1, 1, 1, 1};
    float alpha = 1;
};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        object = SceneObject::Create("Thing");
        t = &object->transform();
    }
    void Run(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) engine.Tick(dt);
    }
    float X() const { return t->position().x; }

    Engine engine;
    SceneObject* object = nullptr;
    Transform* t = nullptr;
};

}  // namespace

TEST_F(TweenTest, MoveArrivesExactlyAtTheDurationAndNotBefore) {
    int completed = 0;
    Tweens::Move(*t, {10, 4, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    // Fifty frames of 0.02 s add up to a little under 1 s in floats; the tween still ends on 50.
    Run(25, 0.02f);
    EXPECT_NEAR(X(), 5, 1e-4f);
    Run(24, 0.02f);
    EXPECT_LT(X(), 10);
    EXPECT_EQ(completed, 0);
    Run(1, 0.02f);
    EXPECT_EQ(t->position(), (Vec3{10, 4, 0}));
    EXPECT_EQ(completed, 1);
    Run(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t->position(), (Vec3{10, 4, 0}));
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndCanBeChangedForTheEngine) {
    Tweens::MoveX(*t, 10, 1);
    Run(5);
    EXPECT_NEAR(X(), 7.5f, 1e-4f);

    Tweens::SetDefaultEase(Ease::InQuad);
    auto* other = SceneObject::Create("Other");
    Tweens::MoveX(other->transform(), 10, 1);
    Run(5);
    EXPECT_NEAR(other->transform().position().x, 2.5f, 1e-4f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    Tweens::MoveX(*t, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Run(4);
    EXPECT_EQ(X(), 0);
    // Someone else moves it while the tween waits: the tween starts from there.
    t->SetPosition({4, 0, 0});
    Run(1);  // 0.5 s: the delay is over, the tween starts at 4
    EXPECT_NEAR(X(), 4, 1e-4f);
    Run(5);
    EXPECT_NEAR(X(), 7, 1e-4f);
    Run(5);
    EXPECT_EQ(X(), 10);
}

TEST_F(TweenTest, OnlyTheAxisAskedForMoves) {
    Tweens::LocalMoveY(*t, 5, 1).SetEase(Ease::Linear);
    Run(5);
    t->SetLocalPosition({3, t->localPosition().y, 2});
    Run(5);
    EXPECT_EQ(t->localPosition(), (Vec3{3, 5, 2}));
}

TEST_F(TweenTest, FiniteLoopsPlayTheirPassesAndEndOnTheRightSide) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> xEveryHalfSecond;  // sampled at 0.5, 1.0, 1.5, ...
        int passes;
    };
    const std::vector<Case> cases = {
        {"once", 1, LoopType::Restart, {5, 10, 10}, 1},
        {"restart x3", 3, LoopType::Restart, {5, 0, 5, 0, 5, 10, 10}, 3},
        {"yoyo x2", 2, LoopType::Yoyo, {5, 10, 5, 0, 0}, 2},
        {"yoyo x3", 3, LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 10}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetPosition({});
        int steps = 0, completed = 0;
        Tweens::MoveX(*t, 10, 1)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        for (size_t i = 0; i < c.xEveryHalfSecond.size(); ++i) {
            Run(5);
            EXPECT_NEAR(X(), c.xEveryHalfSecond[i], 1e-3f) << "at " << 0.5 * (i + 1) << " s";
        }
        EXPECT_EQ(steps, c.passes);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, YoyoPlaysTheEaseBackwards) {
    // Out-quad there, so the way back is the same curve in reverse: fast at the end.
    Tweens::MoveX(*t, 10, 1).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
    Run(13);  // 0.3 s into the way back: the value of 0.7 s on the way there
    EXPECT_NEAR(X(), 10 * (1 - 0.3f * 0.3f), 1e-3f);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    int completed = 0, steps = 0;
    Tween tween = Tweens::MoveX(*t, 10, 1)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completed; });
    Run(1005);  // 100.5 s: 100 passes done, half way out on the 101st
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(steps, 100);
    EXPECT_NEAR(X(), 5, 1e-2f);
    // Completing an endless tween has no end to go to: it only stops.
    tween.Kill(true);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillStopsWithoutCompletingUnlessAskedTo) {
    int completed = 0;
    Tween a = Tweens::MoveX(*t, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Run(3);
    a.Kill();
    const float stoppedAt = X();
    Run(10);
    EXPECT_EQ(X(), stoppedAt);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(a.IsActive());
    a.Kill(true);  // too late: a killed tween stays dead
    EXPECT_EQ(completed, 0);

    Tween b = Tweens::MoveX(*t, -5, 1).OnComplete([&] { ++completed; });
    Run(2);
    b.Kill(true);
    EXPECT_EQ(X(), -5);
    EXPECT_EQ(completed, 1);
    Run(10);
    EXPECT_EQ(completed, 1);

    // Completing one that is still in its delay reads its start and lands on the end.
    Tween c = Tweens::Scale(*t, 2, 1).SetDelay(5).OnComplete([&] { ++completed; });
    c.Complete();
    EXPECT_EQ(t->localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, KillByTargetTakesOnlyThatTargetsTweens) {
    auto* other = SceneObject::Create("Other");
    int completed = 0;
    Tweens::Scale(*t, 2, 1).SetLoops(-1, LoopType::Yoyo);
    Tweens::Rotate(*t, 90, 1).OnComplete([&] { ++completed; });
    Tween kept = Tweens::MoveX(other->transform(), 10, 1);
    Run(2);
    EXPECT_TRUE(Tweens::IsTweening(*t));
    EXPECT_EQ(Tweens::Kill(*t), 2);
    EXPECT_FALSE(Tweens::IsTweening(*t));
    EXPECT_TRUE(kept.IsActive());
    const Vec3 scale = t->localScale();
    Run(20);
    EXPECT_EQ(t->localScale(), scale);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(other->transform().position().x, 10);

    // Killing with completion finishes the finite ones of the target.
    Tweens::Rotate(*t, 45, 1).OnComplete([&] { ++completed; });
    EXPECT_EQ(Tweens::Kill(*t, true), 1);
    EXPECT_FLOAT_EQ(t->rotation(), 45);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ADestroyedTargetStopsItsTweensSilently) {
    int updates = 0, completed = 0;
    auto* swatch = object->AddComponent<Swatch>();
    Tween onTransform =
        Tweens::MoveX(*t, 10, 1).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });
    Tween onComponent = Tweens::To(*swatch, &Swatch::alpha, 0.0f, 1).OnComplete([&] { ++completed; });
    // A getter/setter pair bound to the component by hand.
    int writes = 0;
    Tween bound =
        Tweens::To<float>([swatch] { return swatch->alpha; }, [&writes](float) { ++writes; }, 5.0f, 1)
            .SetTarget(*swatch)
            .SetLoops(-1);
    Run(3);
    ASSERT_GT(updates, 0);
    ASSERT_GT(writes, 0);
    Destroy(object);
    Run(1);  // removed at the end of this frame; its tweens still ran in it
    const int updatesThen = updates, writesThen = writes;
    EXPECT_FALSE(onTransform.IsActive());
    EXPECT_FALSE(onComponent.IsActive());
    EXPECT_FALSE(bound.IsActive());
    Run(20);
    EXPECT_EQ(updates, updatesThen);
    EXPECT_EQ(writes, writesThen);
    EXPECT_EQ(completed, 0);
    // Handles to dead tweens are harmless.
    onTransform.Kill(true);
    onComponent.SetLoops(3).OnComplete([&] { ++completed; }).Complete();
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tweens::KillAll(true), 0);
}

TEST_F(TweenTest, ALinkedObjectAlsoEndsTheTween) {
    auto* owner = SceneObject::Create("Owner");
    auto* swatch = owner->AddComponent<Swatch>();
    int completed = 0;
    Tween tween = Tweens::MoveX(*t, 10, 1).SetLink(*swatch).OnComplete([&] { ++completed; });
    Run(2);
    Destroy(owner);
    Run(20);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_LT(X(), 10);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    auto* other = SceneObject::Create("Menu");
    Tweens::MoveX(*t, 10, 1).SetEase(Ease::Linear);
    int completed = 0;
    Tweens::MoveX(other->transform(), 10, 1).SetEase(Ease::Linear).SetUpdate(true).OnComplete([&] {
        ++completed;
    });
    Run(2);
    Time::timeScale = 0;
    Run(8);
    EXPECT_NEAR(X(), 2, 1e-4f);
    EXPECT_EQ(other->transform().position().x, 10);
    EXPECT_EQ(completed, 1);
    Time::timeScale = 0.5f;
    Run(4);
    EXPECT_NEAR(X(), 4, 1e-4f);
}

TEST_F(TweenTest, ZeroDurationAppliesAtOnceAndCompletesOnTheNextTweenPhase) {
    t->SetPosition({1, 2, 3});
    int completed = 0;
    Tweens::MoveY(*t, -20, 0).OnComplete([&] { ++completed; });
    // Read straight after: already there, x and z untouched.
    EXPECT_EQ(t->position(), (Vec3{1, -20, 3}));
    EXPECT_EQ(completed, 0);
    Run(1);
    EXPECT_EQ(completed, 1);
    Run(3);
    EXPECT_EQ(completed, 1);

    // Shown once only: what moves the target after it, in the same frame, stands.
    Tweens::MoveY(*t, 5, 0);
    t->SetPosition({0, 9, 0});
    Tweens::MoveX(*t, 4, 0);
    Run(1);
    EXPECT_EQ(t->position(), (Vec3{4, 9, 0}));

    // Given a delay, it waits after all.
    Tweens::MoveY(*t, 7, 0).SetDelay(0.3f);
    EXPECT_EQ(t->position().y, 9);
    Run(2);
    EXPECT_EQ(t->position().y, 9);
    Run(1);
    EXPECT_EQ(t->position().y, 7);

    // Alpha fades to nothing at once, leaving the colour.
    auto* swatch = object->AddComponent<Swatch>();
    swatch->color = {0.2f, 0.4f, 0.6f, 1};
    Tweens::Fade(*swatch, &Swatch::color, 0, 0);
    EXPECT_EQ(swatch->color, (Color{0.2f, 0.4f, 0.6f, 0}));
}

TEST_F(TweenTest, FadeChangesOnlyTheAlphaAndColorToChangesEverything) {
    auto* swatch = object->AddComponent<Swatch>();
    swatch->color = {1, 0, 0, 1};
    Tweens::Fade(*swatch, &Swatch::color, 0.6f, 1).SetEase(Ease::Linear);
    Run(5);
    swatch->color.g = 1;  // someone else tints it meanwhile
    Run(5);
    EXPECT_EQ(swatch->color, (Color{1, 1, 0, 0.6f}));

    Tweens::ColorTo(*swatch, &Swatch::color, Color{0, 0, 1, 1}, 1).SetEase(Ease::Linear);
    Run(5);
    EXPECT_NEAR(swatch->color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(swatch->color.a, 0.8f, 1e-4f);
    Run(5);
    EXPECT_EQ(swatch->color, (Color{0, 0, 1, 1}));
}

TEST_F(TweenTest, RotationGoesTheShortWayUnlessAskedNotTo) {
    struct Case {
        float from, to;
        RotateMode mode;
        float halfway, end;
    };
    const std::vector<Case> cases = {
        {350, 10, RotateMode::Fast, 360, 370},
        {10, 350, RotateMode::Fast, 0, -10},
        {0, 90, RotateMode::Fast, 45, 90},
        {350, 10, RotateMode::FastBeyond360, 180, 10},
        {0, 720, RotateMode::FastBeyond360, 360, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        t->SetRotation(c.from);
        Tweens::Rotate(*t, c.to, 1, c.mode).SetEase(Ease::Linear);
        Run(5);
        EXPECT_NEAR(t->rotation(), c.halfway, 1e-3f);
        Run(5);
        EXPECT_NEAR(t->rotation(), c.end, 1e-3f);
    }
}

TEST_F(TweenTest, TweensMadeOrKilledDuringTheUpdateAreSafe) {
    auto* a = SceneObject::Create("A");
    auto* b = SceneObject::Create("B");
    // A chain: each move starts the next when it completes, from where the last one ended.
    std::vector<float> arrivals;
    Tweens::MoveX(a->transform(), 1, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
        arrivals.push_back(a->transform().position().x);
        Tweens::MoveX(a->transform(), 3, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
            arrivals.push_back(a->transform().position().x);
        });
    });
    // One tween killing another that comes after it in the same frame, and itself.
    Tween victim;
    Tween killer = Tweens::MoveX(*t, 10, 1).OnUpdate([&] {
        victim.Kill();
        Tweens::Kill(*t);
    });
    victim = Tweens::MoveX(b->transform(), 10, 1);
    Run(1);
    EXPECT_FALSE(killer.IsActive());
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(b->transform().position().x, 0);
    Run(1);  // 0.2 s: the first move ends and starts the second, which waits for the next frame
    EXPECT_EQ(arrivals, (std::vector<float>{1}));
    EXPECT_EQ(a->transform().position().x, 1);
    Run(2);
    EXPECT_EQ(arrivals, (std::vector<float>{1, 3}));

    // A completion that kills everything, including tweens not reached yet this frame.
    int late = 0;
    Tweens::MoveY(a->transform(), 1, 0.1f).OnComplete([] { Tweens::KillAll(); });
    Tweens::MoveY(b->transform(), 1, 1).OnUpdate([&] { ++late; });
    Run(1);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(engine.Service<TweenManager>().activeCount(), 0);
}

TEST_F(TweenTest, ATweenMadeInUpdateCountsTimeFromItsOwnFrame) {
    struct Starter : Behaviour<Starter> {
        Tween made;
        int frames = 0;
        void Update() override {
            if (++frames == 3) made = Tweens::MoveX(transform(), 10, 0.5f).SetEase(Ease::Linear);
        }
    };
    object->AddComponent<Starter>();
    Run(3);
    EXPECT_EQ(X(), 0);  // made in this frame's Update: no time of its own yet
    Run(4);
    EXPECT_NEAR(X(), 8, 1e-4f);
    Run(1);
    EXPECT_EQ(X(), 10);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    Tween tween = Tweens::MoveX(*t, 10, 1).SetEase(Ease::Linear);
    Run(3);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    Run(5);
    EXPECT_NEAR(X(), 3, 1e-4f);
    tween.Play();
    EXPECT_TRUE(tween.IsPlaying());
    Run(7);
    EXPECT_EQ(X(), 10);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, ValueTweensChainLikeTheUnlockReel) {
    // Two stages: in-back to an absolute target, then out-back from wherever the first ended.
    float y = 0;
    std::vector<float> seen;
    Tweens::Value(0, -10, 1,
                  [&](float v) {
                      y = v;
                      seen.push_back(v);
                  })
        .SetEase(Ease::InBack)
        .OnComplete([&] {
            Tweens::Value(y, y - 5, 0.5f, [&](float v) {
                y = v;
                seen.push_back(v);
            }).SetEase(Ease::OutBack);
        });
    Run(10);
    EXPECT_EQ(y, -10);
    EXPECT_GT(seen.front(), 0);  // in-back swings back first
    Run(6);
    EXPECT_EQ(y, -15);
    // Out-back overshoots past the end before settling.
    EXPECT_LT(*std::min_element(seen.begin(), seen.end()), -15);
}

TEST_F(TweenTest, EmptyAndBrokenArgumentsDoNoHarm) {
    Tween none;
    EXPECT_FALSE(none.IsActive());
    none.Kill(true);
    none.SetEase(Ease::InBack).SetLoops(-1).OnComplete([] {});
    EXPECT_EQ(none.Duration(), 0);

    int completed = 0;
    Tweens::To<float>(nullptr, nullptr, 1.0f, 0.5f).OnComplete([&] { ++completed; });
    Tweens::Fade(nullptr, nullptr, 0.0f, 0.5f).OnComplete([&] { ++completed; });
    // A negative or not-a-number duration is no duration.
    Tweens::MoveX(*t, 3, -1);
    EXPECT_EQ(X(), 3);
    Tweens::MoveX(*t, 4, std::nanf(""));
    EXPECT_EQ(X(), 4);
    Run(6);
    EXPECT_EQ(completed, 2);
}
