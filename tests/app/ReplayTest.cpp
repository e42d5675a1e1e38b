// SPDX-License-Identifier: MIT
// A game is a pure function of its replay: the bot's games, recorded in the real scene at the
// deltas a paced window gives, play again headless, in a fresh engine, to the same result and
// the same pose of every link, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "app/App.h"
#include "app/AutoPlayer.h"
#include "app/DeltaSnap.h"
#include "app/DesktopBackends.h"
#include "app/ReplayViewer.h"
#include "game/round/GameManager.h"
#include "game/round/RoundReplay.h"
#include "game/round/SpawnManager.h"
#include "game/scene/SceneRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ReplayCodec.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Runtime.h"

namespace {

// Every link's pose under the spawner's parent, as raw bits, taken when the game ends.
using Poses = std::vector<uint32_t>;

class PoseAtEnd {
public:
    Poses poses;

private:
    void OnState(GameState s) {
        if (s != GameState::GameOver || !SpawnManager::Instance || !SpawnManager::Instance->IngredientParent) return;
        poses.clear();
        Walk(*SpawnManager::Instance->IngredientParent);
    }
    void Walk(engine::Transform& t) {
        engine::Vec3 p = t.position();
        poses.push_back(std::bit_cast<uint32_t>(p.x));
        poses.push_back(std::bit_cast<uint32_t>(p.y));
        poses.push_back(std::bit_cast<uint32_t>(t.rotation()));
        for (engine::Transform* c : t.children()) Walk(*c);
    }
    engine::Subscription stateChanged_ = GameManager::OnStateChanged.Subscribe(this, &PoseAtEnd::OnState);
};

struct Played {
    engine::Replay replay;
    Poses poses;
};

std::unique_ptr<engine::Runtime> OpenRuntime() {
    auto runtime = engine::Runtime::Open({.temporaryDataDir = true, .headless = true, .seed = 1, .width = 540, .height = 960});
    if (!runtime) throw std::runtime_error("no headless runtime");
    return runtime;
}

// One bot game in the main scene, each frame's delta what a window paced at `rate` gives (its
// measured times jitter; DeltaSnap turns them into the game's deltas).
std::optional<Played> Record(uint32_t seed, int rate) {
    auto runtime = OpenRuntime();
    engine::Engine engine;
    auto fingers = std::make_shared<engine::ScriptedInput>();
    engine.Service<engine::InputSystem>().AddSource(fingers);
    RoundReplay round(engine, seed);
    PoseAtEnd end;
    std::optional<engine::Replay> recorded;
    auto watch = RoundReplay::GameRecorded.Subscribe([&](const engine::Replay& r) { recorded = r; });
    SceneRegistry::RegisterAll(engine.scenes(), DesktopBackends::Make);
    if (!engine.scenes().LoadScene(SceneRegistry::MAIN_SCENE)) return std::nullopt;
    engine::Renderer::Get().SetEnabled(false);
    AutoPlayer bot(engine, fingers, "", "");
    DeltaSnap snap;
    std::mt19937 jitter(seed);
    std::uniform_real_distribution<float> wobble(-0.0004f, 0.0004f);
    for (int i = 0; i < 200 * 60 && !recorded; ++i)
        engine.Tick(snap.Next(1.0f / static_cast<float>(rate) + wobble(jitter), rate));
    watch.Reset();
    if (!recorded) return std::nullopt;
    return Played{*recorded, end.poses};
}

struct Watched {
    ReplayViewer::Outcome outcome;
    Poses poses;
};

Watched Watch(const engine::Replay& replay) {
    auto runtime = OpenRuntime();
    engine::Engine engine;
    engine.Service<engine::InputSystem>();
    RoundReplay round(engine, 0);
    PoseAtEnd end;
    SceneRegistry::RegisterAll(engine.scenes(), DesktopBackends::Make);
    EXPECT_TRUE(engine.scenes().LoadScene(SceneRegistry::MAIN_SCENE));
    engine::Renderer::Get().SetEnabled(false);
    for (int i = 0; i < ReplayViewer::LEAD_IN_FRAMES; ++i) engine.Tick(App::HEADLESS_FRAME_DELTA);
    Watched w;
    w.outcome = ReplayViewer::PlayThrough(engine, round, replay);
    w.poses = end.poses;
    return w;
}

}  // namespace

TEST(ReplayTest, PacedGamesPlayAgainToTheSameResultAndPoses) {
    for (int rate : {30, 60, 144}) {
        SCOPED_TRACE(rate);
        auto played = Record(11, rate);
        ASSERT_TRUE(played) << "the bot finished no game";
        // Through the file format, as a kept replay would be.
        auto decoded = engine::ReplayCodec::Decode(engine::ReplayCodec::Encode(played->replay));
        ASSERT_TRUE(decoded);
        Watched w = Watch(*decoded);
        EXPECT_TRUE(w.outcome.Matches(played->replay))
            << "played " << w.outcome.score << " / " << w.outcome.height << ", refused " << w.outcome.refused
            << "; recorded " << played->replay.score << " / " << played->replay.burgerHeight;
        ASSERT_FALSE(played->poses.empty());
        EXPECT_EQ(w.poses, played->poses) << "every link where it was, bit for bit";
    }
}

TEST(ReplayTest, ATapOneFrameLaterIsAnotherGame) {
    auto played = Record(12, 60);
    ASSERT_TRUE(played);
    engine::Replay moved = played->replay;
    auto drop = std::find_if(moved.inputs.begin(), moved.inputs.end(), [](const engine::Replay::Input& in) {
        return in.code == static_cast<uint8_t>(RoundReplay::Code::Drop);
    });
    ASSERT_NE(drop, moved.inputs.end());
    ++drop->frame;
    Watched w = Watch(moved);
    EXPECT_FALSE(w.outcome.Matches(played->replay) && w.poses == played->poses);
}

// A hundred seeds in blocks of twenty, so the blocks run side by side; under the sanitizers,
// which see the same code paths many times slower, the first block only.
class ReplaySeeds : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ReplaySeeds, EachPlaysAgainToItsResult) {
    const uint32_t first = 100 + 20 * GetParam();
    for (uint32_t seed = first; seed < first + 20; ++seed) {
        SCOPED_TRACE(seed);
        auto played = Record(seed, 60);
        ASSERT_TRUE(played);
        EXPECT_TRUE(Watch(played->replay).outcome.Matches(played->replay));
    }
}

#if defined(__SANITIZE_ADDRESS__)
INSTANTIATE_TEST_SUITE_P(ReplayTest, ReplaySeeds, ::testing::Range(0u, 1u));
#else
INSTANTIATE_TEST_SUITE_P(ReplayTest, ReplaySeeds, ::testing::Range(0u, 5u));
#endif
