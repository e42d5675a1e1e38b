// SPDX-License-Identifier: MIT
// The cost of the end of a round with the interface drawn, in the real headless game: a frame
// at the end menu over a burger of 100 ingredients, and a theme toggle there.
//
// The burger is made as FrameBench makes its stacks (each ingredient lifted over the top, tapped,
// left to freeze through the game's own code). The game then ends the way a player loses it: the
// travelling ingredient is dropped beside the stack and falls through the kill line, the one
// continue is taken, and the next one is dropped beside it too. The game manager's own end of the
// game puts the end menu, the top bun and the share panel up; a few seconds pass so the bun lands
// and the menu has slid in before anything is timed.
//
// "frame" is a frame at the end menu with the renderer drawing the world and the interface (and,
// beside it, the same frame without drawing). "toggle" is ThemeManager::ToggleTheme as the theme
// control calls it (the choice is stored, then the theme applied to the whole scene); "apply" is
// the applying pass alone (ChangeTheme); "frame after" is the first drawn frame after a toggle.
// Each figure is the fastest of several rounds. Prints a table and a JSON line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "FrameFloor.h"
#include "testsupport/HeadlessGame.h"
#include "game/presentation/ThemeManager.h"
#include "platform/engine/Log.h"
#include "platform/render/Display.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace benchgame;

constexpr int BURGER = 100;
constexpr int TIMED_FRAMES = 120;
constexpr int TOGGLES = 10;  // an even number: each round ends on the theme it started with
constexpr int ROUNDS = 7;
constexpr int SETTLE_FRAMES = 4 * 60;

std::unique_ptr<HeadlessGame> gGame;

struct Figures {
    double frameOnMs = 0, frameOffMs = 0, trianglesOnlyMs = 0;
    FrameFloor floor;
    double toggleMs = 0, applyMs = 0, frameAfterToggleMs = 0;
    size_t drawables = 0, targets = 0, objects = 0;
    int frozen = 0;
    double peakMb = 0;
} gFigures;

void CheckEndOfGame(HeadlessGame& g) {
    GameManager& game = g.game();
    if (game.State != GameState::GameOver) throw std::runtime_error("the game is not over");
    if (!game.topBunSpawn()) throw std::runtime_error("no top bun on the burger");
    for (const auto& group : game._enableForShare)
        if (group && group->alpha < 1) throw std::runtime_error("the share panel is not up");
    if (!ThemeManager::Instance) throw std::runtime_error("the main scene has no theme manager");
}

double TimeFrames(HeadlessGame& g, bool render, int frames) {
    engine::Renderer::Get().SetEnabled(render);
    auto start = Clock::now();
    g.Frames(frames);
    double s = Seconds(start);
    engine::Renderer::Get().SetEnabled(false);
    return s;
}

void BM_EndMenuFrame(benchmark::State& state) {
    HeadlessGame& g = *gGame;
    TimeFrames(g, true, TIMED_FRAMES);  // warm-up: caches, the text of every label
    double best[3] = {1e9, 1e9, 1e9};
    engine::RenderDevice& device = g.display().device();
    for (auto _ : state) {
        double on = TimeFrames(g, true, TIMED_FRAMES);
        double off = TimeFrames(g, false, TIMED_FRAMES);
        device.SetFastPathsEnabled(false);
        double triangles = TimeFrames(g, true, TIMED_FRAMES);
        device.SetFastPathsEnabled(true);
        best[0] = std::min(best[0], on);
        best[1] = std::min(best[1], off);
        best[2] = std::min(best[2], triangles);
        state.SetIterationTime(on + off + triangles);
    }
    gFigures.trianglesOnlyMs = best[2] / TIMED_FRAMES * 1e3;
    CheckEndOfGame(g);
    gFigures.frameOnMs = best[0] / TIMED_FRAMES * 1e3;
    gFigures.frameOffMs = best[1] / TIMED_FRAMES * 1e3;
    gFigures.floor = MeasureFloor(g, ROUNDS * 4);
    state.counters["frame_on_ms"] = gFigures.frameOnMs;
    state.counters["frame_off_ms"] = gFigures.frameOffMs;
}

void BM_ThemeToggle(benchmark::State& state) {
    HeadlessGame& g = *gGame;
    ThemeManager& themes = *ThemeManager::Instance;
    double best[3] = {1e9, 1e9, 1e9};
    for (auto _ : state) {
        double toggle = 0, apply = 0, after = 1e9;
        for (int i = 0; i < TOGGLES; ++i) {
            auto start = Clock::now();
            themes.ToggleTheme();
            toggle += Seconds(start);
            after = std::min(after, TimeFrames(g, true, 1));
        }
        for (int i = 0; i < TOGGLES; ++i) {
            auto start = Clock::now();
            themes.ChangeTheme(ThemeManager::CurrentTheme);
            apply += Seconds(start);
        }
        best[0] = std::min(best[0], toggle / TOGGLES);
        best[1] = std::min(best[1], apply / TOGGLES);
        best[2] = std::min(best[2], after);
        state.SetIterationTime(toggle + apply);
    }
    CheckEndOfGame(g);
    gFigures.toggleMs = best[0] * 1e3;
    gFigures.applyMs = best[1] * 1e3;
    gFigures.frameAfterToggleMs = best[2] * 1e3;
    state.counters["toggle_ms"] = gFigures.toggleMs;
    state.counters["apply_ms"] = gFigures.applyMs;
    state.counters["frame_after_toggle_ms"] = gFigures.frameAfterToggleMs;
}

BENCHMARK(BM_EndMenuFrame)->Iterations(ROUNDS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThemeToggle)->Iterations(ROUNDS)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetInfoEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        std::fprintf(stderr, "RoundBench: unknown option %s (benchmark options only)\n", argv[1]);
        return 2;
    }
    double buildSeconds = 0;
    try {
        gGame = std::make_unique<HeadlessGame>();
        gGame->GrowStackTo(BURGER);
        gFigures.frozen = gGame->frozen();
        gGame->LoseTheGame();
        gGame->Frames(SETTLE_FRAMES);
        CheckEndOfGame(*gGame);
        buildSeconds = gGame->buildSeconds();
        engine::UiSystem& ui = gGame->engine().Service<engine::UiSystem>();
        gFigures.drawables = ui.DrawablesInDrawOrder().size();
        gFigures.targets = ui.RaycastTargetsInDrawOrder().size();
        gFigures.objects = gGame->engine().activeScene().objectCount();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "RoundBench: %s\n", e.what());
        gGame.reset();
        return 1;
    }
    gFigures.peakMb = ResidentMb().first;
    gGame.reset();
    benchmark::Shutdown();

    const Figures& f = gFigures;
    std::printf(
        "\nend menu over a burger of %d (made in %.1f s, the game then lost twice), %zu scene objects,\n"
        "%zu interface elements drawn, %zu that catch the pointer\n",
        f.frozen, buildSeconds, f.objects, f.drawables, f.targets);
    std::printf("%12s %12s %10s %10s %12s %9s\n", "frame on", "frame off", "toggle", "apply", "frame after",
                "peak RSS");
    std::printf("%10.3fms %10.4fms %8.3fms %8.3fms %10.3fms %7.1fMB\n", f.frameOnMs, f.frameOffMs, f.toggleMs,
                f.applyMs, f.frameAfterToggleMs, f.peakMb);
    // The goal: a drawn frame at most 1.5 times its floor (the frame without drawing, plus its
    // covered rectangles filled plainly).
    const double floorMs = f.frameOffMs + f.floor.blendedMs;
    std::printf(
        "floor: %zu covered rectangles, %.0f pixels; blended fill %.3fms, opaque fill %.3fms\n"
        "frame on / floor = %.2f (goal <= 1.5: %s); against the opaque fill %.2f\n"
        "the same frame drawn as plain triangles (no fast paths): %.3fms, x%.2f\n",
        f.floor.rects, f.floor.pixels, f.floor.blendedMs, f.floor.opaqueMs, f.frameOnMs / floorMs,
        f.frameOnMs <= 1.5 * floorMs ? "met" : "missed", f.frameOnMs / (f.frameOffMs + f.floor.opaqueMs),
        f.trianglesOnlyMs, f.trianglesOnlyMs / f.frameOnMs);
    std::printf(
        "{\"burger\":%d,\"floor_blended_ms\":%.3f,\"floor_opaque_ms\":%.3f,\"ratio_on_floor\":%.2f,\"frame_on_ms\":%.3f,\"frame_off_ms\":%.4f,\"toggle_ms\":%.3f,\"apply_ms\":%.3f,"
        "\"frame_after_toggle_ms\":%.3f,\"drawables\":%zu,\"targets\":%zu,\"objects\":%zu,\"peak_rss_mb\":%."
        "1f}\n",
        f.frozen, f.floor.blendedMs, f.floor.opaqueMs, f.frameOnMs / floorMs, f.frameOnMs, f.frameOffMs, f.toggleMs, f.applyMs, f.frameAfterToggleMs, f.drawables,
        f.targets, f.objects, f.peakMb);
    return 0;
}
