// SPDX-License-Identifier: MIT
#include "app/App.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include "app/AutoPlayer.h"
#include "app/DeltaSnap.h"
#include "app/DesktopBackends.h"
#include "app/FramePacer.h"
#include "app/GameSummary.h"
#include "app/ReplayLauncher.h"
#include "app/ReplayShelf.h"
#include "app/ReplayViewer.h"
#include "app/VerifierWorker.h"
#include "app/VersusSummary.h"
#include "app/WindowPlacement.h"
#include "game/progression/SaveManager.h"
#include "game/round/GameManager.h"
#include "game/round/RoundReplay.h"
#include "game/scene/SceneRegistry.h"
#include "game/scene/TitleArt.h"
#include "game/services/GameAnalyticsManager.h"
#include "game/services/NativeManager.h"
#include "game/services/SocialManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Required.h"
#include "platform/engine/Subscriptions.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlEventSource.h"
#include "platform/net/Reachability.h"
#include "platform/net/RoomService.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/GamesServiceHost.h"
#include "platform/storage/DataDirectories.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/FocusNavigator.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

// The first Ctrl-C or SIGTERM asks the loop to stop after its frame and save; a second one, for
// whatever the first could not end, stops the program at once.
void OnSignal(int signal) {
    if (gStop) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    gStop = 1;
}

// Catches SIGINT and SIGTERM for the life of the object and puts the old handlers back after.
class StopSignals {
public:
    StopSignals() {
        gStop = 0;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopSignals() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// Polls the games service until the sign-in attempt the splash made has answered, for at most
// App::SIGN_IN_WAIT real seconds; returns at once when no attempt is waiting.
void WaitForSignIn(services::GamesServiceHost& games) {
    NativeManager* bridge = NativeManager::Instance;
    if (!bridge || !bridge->LoginAttempted() || bridge->LoginAnswered()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(App::SIGN_IN_WAIT);
    while (!bridge->LoginAnswered() && std::chrono::steady_clock::now() < until) {
        games.Poll();
        if (NativeManager::Instance != bridge) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

void App::OpenScreen(engine::Engine& engine, const std::string& screen) {
    // Back to the menu as its button would, then the screen as RANKS or AWARDS would open it.
    if (engine::Require<GameManager>()) {
        if (GameManager::Instance->State == GameState::GameOver)
            GameManager::Instance->MenuFromShare();
        else if (GameManager::Instance->State != GameState::MainMenu)
            GameManager::Instance->Menu();
    }
    engine::Time::timeScale = 1;
    for (int i = 0; i < END_SCREEN_FRAMES; ++i) engine.Tick(HEADLESS_FRAME_DELTA);
    if (engine::Require<SocialManager>()) {
        if (screen == "ranks")
            SocialManager::Instance->ShowLeaderboards();
        else
            SocialManager::Instance->ShowAchievements();
    }
    // The service answers within a few frames; the bound is its time-out.
    services::GamesService* service = services::GamesService::Current();
    for (int i = 0; i < 600 && service && service->Pending() > 0; ++i) {
        engine.Tick(HEADLESS_FRAME_DELTA);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 10; ++i) engine.Tick(HEADLESS_FRAME_DELTA);
}

int App::Run() {
    StopSignals signals;
    if (options_.verify) return VerifierWorker().Run();
    if (!options_.replay.empty()) return ReplayViewer(options_).Run();

    uint32_t seed = options_.seedGiven
                        ? options_.seed
                        : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Runtime::Options open{.dataDir = options_.dataDir,
                                  .headless = options_.headless,
                                  .seed = seed,
                                  .width = options_.width,
                                  .height = options_.height};
    // A window comes back where the player left it, unless the command line says its size, and
    // the display's refresh paces it unless --fps asks otherwise.
    const std::filesystem::path placementFile =
        (options_.dataDir.empty() ? storage::DataDirectories::DataDir() : std::filesystem::path(options_.dataDir)) /
        WindowPlacement::FILE_NAME;
    if (!options_.headless) {
        open.vsync = options_.fps == 0;
        if (auto placed = WindowPlacement::Load(placementFile)) {
            open.windowPosition = std::pair{placed->x, placed->y};
            open.fullScreen = placed->fullScreen;
            if (!options_.sizeGiven) {
                open.width = placed->width;
                open.height = placed->height;
            }
        }
    }
    auto runtime = engine::Runtime::Open(open);
    if (!runtime) return 1;
    engine::Display* display = runtime->display();
    if (!options_.headless) display->SetIcon(*TitleArt::Icon(ICON_SIZE));

    int64_t frame = 0;
    bool screenshotOk = true;
    {
        engine::Engine engine;
        auto& input = engine.Service<engine::InputSystem>();
        if (!options_.headless) input.AddSource(std::make_shared<engine::SdlEventSource>());
        // Keys and controllers move a focus over the interface's controls and press them.
        engine.Service<engine::FocusNavigator>();
        std::unique_ptr<AutoPlayer> bot;
        if (options_.autoplay) {
            auto fingers = std::make_shared<engine::ScriptedInput>();
            input.AddSource(fingers);
            bot = std::make_unique<AutoPlayer>(engine, fingers, options_.versus, options_.versusCode);
        }
        const bool versus = !options_.versus.empty();
        auto print = [this, versus](bool fromVersus) {
            return [this, versus, fromVersus](const std::string& line) {
                if (options_.summary && versus == fromVersus) std::cout << line << std::endl;
            };
        };
        net::RoomService rooms;
        std::string serverError;
        if (!rooms.Configure(options_.server, &serverError)) engine::Log::Error(serverError);
        // Every single-player game is recorded; a finished one's replay is kept in the data directory.
        RoundReplay round(engine, seed);
        ReplayShelf shelf(runtime->dataDir());
        // Watching opens a window of its own (headless runs have none to open).
        ReplayLauncher launcher;
        const bool windowed = !options_.headless;
        // After the shelf and the launcher, so their handlers go first.
        engine::Subscriptions shelved;
        shelved += RoundReplay::GameRecorded.Subscribe([&shelf](const engine::Replay& r) { shelf.Keep(r); });
        shelved += RoundReplay::WatchRequested.Subscribe([&shelf, &launcher, windowed](const std::string& file) {
            if (windowed) launcher.Launch(file.empty() ? shelf.lastPath().string() : file);
        });
        // After the room service, so they are gone before it disconnects at the end: leaving at
        // the end of a run is no finished match.
        GameSummary summary(print(false), [&shelf] { return shelf.lastPath().string(); });
        VersusSummary matches(print(true));
        // The room client is served once a frame on the main thread; what a frame sends leaves together.
        // Streams fall due in game time, so an unpaced headless run sends what a window would.
        engine.AddHook(engine::Engine::Phase::Input, [&rooms](float) {
            rooms.client().SetStreamClock(engine::Time::time);
            rooms.client().Service();
        });
        engine.AddHook(engine::Engine::Phase::EndOfFrame, [&rooms](float) { rooms.client().Flush(); });
        // Whether the outside can be reached is looked at on a thread of its own; a frame reads it.
        net::ReachabilityMonitor reachability(std::make_unique<net::RouteProbe>(rooms.address()));
        engine.AddHook(engine::Engine::Phase::Input, [&reachability](float) {
            engine::Application::internetReachable = reachability.reachable();
        });

        // The games service: the configured server's, or one started in this process. Answers are
        // delivered once a frame on the main thread, before the frame's components run.
        services::GamesServiceHost games;
        std::string gamesError;
        if (!games.Configure(options_.server, &gamesError, options_.gamesUrl)) engine::Log::Error(gamesError);
        games.Start(runtime->dataDir(), [] { return storage::SettingsStore::GetString("Username"); });
        engine.AddHook(engine::Engine::Phase::Input, [&games](float) { games.Poll(); });

        engine::Renderer& renderer = engine.Service<engine::Renderer>();
        SceneRegistry::RegisterAll(engine.scenes(), DesktopBackends::Make);
        if (!engine.scenes().LoadScene(SceneRegistry::FIRST_SCENE)) return 1;

        FramePacer pacer(options_.fps, display->vsync(), display->refreshRate());
        DeltaSnap snap;
        auto gamesDone = [&] {
            int done = versus ? matches.finishedMatches() : summary.finishedGames();
            return options_.games && done >= *options_.games;
        };
        while (!gStop && (!options_.frames || frame < *options_.frames) && !gamesDone()) {
            float dt = HEADLESS_FRAME_DELTA;
            // Out of sight (the game is paused then): nothing is drawn or shown, and the loop
            // sleeps until the window system has news, or a tenth of a second.
            const bool hidden = !options_.headless && display->hidden();
            if (hidden) display->WaitForEvents(HIDDEN_FRAME_MS);
            renderer.SetEnabled(!hidden);
            if (!options_.headless) {
                const int target = hidden ? 0 : engine::Application::targetFrameRate;
                dt = pacer.NextFrame(target);
                dt = snap.Next(dt, pacer.paceRate(target));
            } else if (options_.fps > 0) {
                // --fps paces a headless run in real time; game time still steps by the frame.
                pacer.NextFrame(0);
            }
            // A headless run steps game time by the frame, so the launch's sign-in, answered in
            // real time, is waited for between frames (bounded): a seed gives the same run.
            if (options_.headless) WaitForSignIn(games);
            engine.Tick(dt);
            ++frame;
            if (engine::Input::quitRequested()) break;
            bool lastFrame = options_.frames && frame == *options_.frames;
            if (lastFrame && !options_.screenshot.empty() && options_.open.empty())
                screenshotOk = display->SavePng(options_.screenshot);
            if (!hidden) display->Present();
        }
        renderer.SetEnabled(true);
        if (gStop) engine::Log::Info("stopping on a signal");
        if (!options_.open.empty()) {
            bot.reset();
            OpenScreen(engine, options_.open);
            if (!options_.screenshot.empty()) screenshotOk = display->SavePng(options_.screenshot);
        } else if (!options_.screenshot.empty() && !(options_.frames && frame == *options_.frames)) {
            // Stopped by the game count or a signal: one more frame so the end of the game shows.
            bot.reset();  // hands off: nothing may start another game now
            if (gamesDone())
                for (int i = 0; i < (versus ? VERSUS_END_SCREEN_FRAMES : END_SCREEN_FRAMES); ++i)
                    engine.Tick(HEADLESS_FRAME_DELTA);
            screenshotOk = display->SavePng(options_.screenshot);
        } else if (versus && gamesDone()) {
            // A few more frames so the last words of the match reach the other player before we go.
            bot.reset();
            for (int i = 0; i < 20; ++i) {
                engine.Tick(HEADLESS_FRAME_DELTA);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        // The last game's reports and analytics may still be on their way: the service answers
        // from our own process or a near server, so a short bounded wait delivers them; what is
        // left stays queued on disk for the next launch.
        // A run may stop before the main scene is up (a few frames): no analytics then.
        services::AnalyticsClient* analytics =
            GameAnalyticsManager::Instance ? GameAnalyticsManager::Instance->Client.get() : nullptr;
        if (analytics) analytics->SendNow();
        const bool drained = games.Drain(std::chrono::seconds(DRAIN_SECONDS), [analytics] {
            if (!analytics) return false;
            analytics->Poll();
            return analytics->Delivering();
        });
        if (!drained) engine::Log::Info("games service: leaving with reports unanswered");
        // The profile is saved after every change it makes, but some fields are changed by others
        // without a save (the key counter, the win streak): keep them too.
        // As above, a run that stops early may have no profile yet.
        if (SaveManager::Instance) SaveManager::Instance->Save(SaveManager::Instance->SaveData);
    }
    if (!options_.headless) {
        engine::Display::Placement p = display->placement();
        WindowPlacement{p.x, p.y, p.width, p.height, p.fullScreen}.Save(runtime->dataDir() / WindowPlacement::FILE_NAME);
    }
    runtime.reset();
    engine::Log::Info("stopped after " + std::to_string(frame) + " frames");
    if (!screenshotOk) {
        engine::Log::Error("could not write the screenshot to " + options_.screenshot);
        return 1;
    }
    return 0;
}
