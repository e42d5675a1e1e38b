// SPDX-License-Identifier: MIT
// Replays, measured side by side in one run: the bytes of a game's replay, what recording costs a
// frame, and what verifying costs: each of the bot's games (recorded in the real scene at 60
// frames a second) is played again in a warm engine, as a verifier worker plays it, and its CPU
// time set against the game's own duration. The bot's games reach 5 to 25 ingredients; for 50 and
// 100 the cost of a frame is measured on stacks of that size (grown by the benchmark's own
// placing) and summed over a game of that length.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "app/App.h"
#include "app/AutoPlayer.h"
#include "app/ReplayViewer.h"
#include "testsupport/HeadlessGame.h"
#include "game/round/RoundReplay.h"
#include "platform/engine/ReplayCodec.h"

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Recorded {
    std::vector<engine::Replay> games;
    double frameSeconds = 0;   // wall time of all recorded frames
    double hookSeconds = 0;    // of which the recorder's own frame start
    long frames = 0;
};

Recorded RecordBotGames(int count) {
    Recorded out;
    testsupport::HeadlessGame game(false, testsupport::HeadlessGame::Begin::Nothing);
    engine::Engine& engine = game.engine();
    // Hooks of one phase run in the order they were added: these two bracket the recorder's.
    testsupport::Clock::time_point hookStart;
    engine.AddHook(engine::Engine::Phase::FrameStart, [&](float) { hookStart = testsupport::Clock::now(); });
    RoundReplay round(engine, 2024);
    engine.AddHook(engine::Engine::Phase::FrameStart,
                   [&](float) { out.hookSeconds += testsupport::Seconds(hookStart); });
    auto watch = RoundReplay::GameRecorded.Subscribe([&](const engine::Replay& r) { out.games.push_back(r); });
    game.LoadMainScene();
    AutoPlayer bot(engine, game.inputSource(), "", "");
    out.hookSeconds = 0;
    for (int i = 0; i < 60 * 60 * 30 && static_cast<int>(out.games.size()) < count; ++i) {
        const auto start = testsupport::Clock::now();
        engine.Tick(1.0f / 60.0f);
        out.frameSeconds += testsupport::Seconds(start);
        ++out.frames;
    }
    watch.Reset();
    return out;
}

// CPU seconds of one frame of a game on a stack of `n` ingredients (rendering off).
double FrameCpuOnStack(int n) {
    testsupport::HeadlessGame game(true);
    game.GrowStackTo(n);
    const int frames = 600;
    const double start = CpuSeconds();
    game.Frames(frames);
    return (CpuSeconds() - start) / frames;
}

}  // namespace

int main() {
    const int games = 12;
    Recorded rec = RecordBotGames(games);
    if (rec.games.empty()) {
        std::fprintf(stderr, "the bot finished no game\n");
        return 1;
    }
    std::printf("recording: %ld frames, %.3f ms a frame, of which the recorder %.2f us (%.3f %% of the frame, "
                "%.4f %% of a 60 Hz frame's 16.7 ms)\n",
                rec.frames, 1e3 * rec.frameSeconds / rec.frames, 1e6 * rec.hookSeconds / rec.frames,
                100.0 * rec.hookSeconds / rec.frameSeconds, 100.0 * (rec.hookSeconds / rec.frames) / (1.0 / 60));

    // Verification in a warm engine, as a worker does it.
    double cpuAll = 0, gameAll = 0;
    double framesPerIngredient = 0;
    int matched = 0, ingredients = 0;
    std::printf("%8s %8s %8s %10s %10s %10s %8s\n", "score", "frames", "bytes", "game s", "verify ms", "x real", "ok");
    {
    testsupport::HeadlessGame warm(false, testsupport::HeadlessGame::Begin::Nothing);
    RoundReplay round(warm.engine(), 0);
    warm.LoadMainScene();
    for (const engine::Replay& r : rec.games) {
        const double gameSeconds = std::accumulate(r.deltas.begin(), r.deltas.end(), 0.0);
        const double start = CpuSeconds();
        ReplayViewer::Outcome out = ReplayViewer::PlayThrough(warm.engine(), round, r);
        const double cpu = CpuSeconds() - start;
        const bool ok = out.Matches(r);
        matched += ok;
        cpuAll += cpu;
        gameAll += gameSeconds;
        ingredients += r.score;
        std::printf("%8d %8zu %8zu %10.1f %10.1f %10.0f %8s\n", r.score, r.deltas.size(),
                    engine::ReplayCodec::Encode(r).size(), gameSeconds, 1e3 * cpu, gameSeconds / cpu, ok ? "yes" : "NO");
        framesPerIngredient += static_cast<double>(r.deltas.size());
    }
    }
    framesPerIngredient /= std::max(1, ingredients);
    std::printf("bot games: %d of %zu verified; %.0fx real time on average; %.1f reports verified a second "
                "on one core; %.0f frames an ingredient\n",
                matched, rec.games.size(), gameAll / cpuAll, rec.games.size() / cpuAll, framesPerIngredient);

    // Longer games: a frame's cost on stacks of 10, 50 and 100, summed over a game of that length.
    const std::vector<int> sizes{10, 50, 100};
    std::vector<double> perFrame;
    for (int n : sizes) perFrame.push_back(FrameCpuOnStack(n));
    auto costAt = [&](int k) {
        // Piecewise linear between the measured stacks (from 0 as the 10 one).
        if (k <= sizes[0]) return perFrame[0];
        for (size_t i = 1; i < sizes.size(); ++i)
            if (k <= sizes[i]) {
                double t = static_cast<double>(k - sizes[i - 1]) / (sizes[i] - sizes[i - 1]);
                return perFrame[i - 1] + t * (perFrame[i] - perFrame[i - 1]);
            }
        return perFrame.back();
    };
    for (size_t i = 0; i < sizes.size(); ++i) {
        double cpu = 0;
        for (int k = 0; k < sizes[i]; ++k) cpu += framesPerIngredient * costAt(k);
        const double gameSeconds = framesPerIngredient * sizes[i] / 60.0;
        std::printf("a %3d-ingredient game: %.3f ms a frame on its last stack; verify ~%.0f ms CPU for %.0f s of game: "
                    "%.0fx real time\n",
                    sizes[i], 1e3 * perFrame[i], 1e3 * cpu, gameSeconds, gameSeconds / cpu);
    }
    return matched == static_cast<int>(rec.games.size()) ? 0 : 1;
}
