// SPDX-License-Identifier: MIT
// A versus match of 20 rounds, headless, between two clients in this process over the room server
// embedded in it: the real game (its MultiplayerManager, halves, networked ingredients) as the
// host, and a second client that speaks the versus wire format as the other device would (its
// ready reports, its own networked ingredient each round, the position and link streams, the
// choose event). Prints, side by side in one run:
// - the cost of a versus frame with both stacks at 20, rendering off, against a single-player
//   frame with a 40-ingredient stack (goal: at most 1.5x), timed in turn: the single-player game
//   waits in a forked copy of this process while the match is played, then blocks of its frames
//   and of the versus frames alternate on one core. The measured round deals the kind of
//   ingredient that travels in the single-player game: the six differ up to threefold in the
//   links and shapes the physics moves each step, which would swamp the modes' difference;
// - the bytes per second each client sends and receives while the ingredients fall, per second
//   of game time, which is what a window plays in real time (goal: under 8 KiB/s up);
// - the server's CPU time per second of play for this one room.
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/ForkedGame.h"
#include "testsupport/HeadlessGame.h"
#include "game/versus/MultiplayerIngredient.h"
#include "game/versus/MultiplayerManager.h"
#include "game/versus/MutiplayerInterface.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/net/server/EmbeddedServer.h"

using namespace benchgame;
using NS = NetworkingGameState;

namespace {

constexpr int ROUNDS = 20;
constexpr int TURN_BLOCKS = 20;
constexpr int TURN_FRAMES = 300;  // per block
constexpr int PACED_BLOCKS = 10;
constexpr int PACED_FRAMES = 60;  // per block: a second of real time

// CPU seconds of every thread of this process but the calling one: the embedded server's.
double OtherThreadsCpuSeconds() {
    const long self = syscall(SYS_gettid);
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || std::atol(e->d_name) == self) continue;
        std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) utime = std::stoull(f);
            if (i == 15) stime = std::stoull(f);
        }
        total += static_cast<double>(utime + stime) / tick;
    }
    closedir(dir);
    return total;
}

// The other device: the guest of the game's room, playing its half by the wire format.
class Guest : public net::RoomCallbacks, public net::ViewEndpoint, public net::ObjectHandler {
public:
    explicit Guest(net::ServerAddress server, engine::Scene& templates) : _templates(templates) {
        _client.AddListener(this);
        _client.SetObjectHandler(this);
        _client.RegisterView(1, this);
        _client.Connect(server);
    }
    ~Guest() override { _client.Disconnect(); }

    net::RoomClient& client() { return _client; }
    bool inRoom() const { return _client.InRoom(); }
    int stacked() const { return _stacked; }
    bool holdTap = false;  // while frames are measured nobody taps

    void OnConnectedToMaster() override {
        if (!_searching) return;
        _searching = false;
        _client.SetLocalPlayerProperties({{"r", false}});
        _client.JoinRandomRoom();
    }
    void OnJoinRandomFailed(net::ErrorCode, const std::string&) override { _searching = true; }
    void OnRemoteInstantiate(const net::ObjectInfo&) override {}
    void OnObjectDestroyed(std::uint32_t) override {}

    void Frame() {
        _client.SetStreamClock(engine::Time::time);
        if (_searching && _client.IsConnectedAndReady() && !_client.InRoom()) OnConnectedToMaster();
        const double now = engine::Time::time;
        if (_state == NS::PlayingRound && !_tapped && !holdTap && now > _stateAt + 1.0) {
            _tapped = true;
            Ready(NS::PlayingRound);
            _client.RaiseEvent(1);
        }
        if (_state == NS::Dropping && !_decided && now > _stateAt + 1.6) {
            _decided = true;
            ++_stacked;
            _client.SetLocalPlayerProperties({{"s", true}});
            Ready(NS::Dropping);
        }
    }

    // ViewEndpoint of the scene view: the state call.
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    void OnRpc(const std::string& method, std::int32_t argument, std::int32_t) override {
        if (method != "SendUpdateGameState" || argument < 0 || argument > 7) return;
        _state = static_cast<NS>(argument);
        _stateAt = engine::Time::time;
        _client.SetLocalPlayerProperties({{"x", argument}, {"r", false}});
        switch (_state) {
            case NS::Starting:
                _client.Instantiate("Bottom Bun - Multi", {1000, -4.5f, 0}, 0, 1);
                Ready(_state);
                break;
            case NS::PrepareSpawn:
                _client.SetLocalPlayerProperties({{"s", false}});
                Ready(_state);
                break;
            case NS::Spawning: Spawn(); break;
            case NS::PlayingRound: _tapped = false; break;
            case NS::Dropping:
                _decided = false;
                for (auto& link : _links) link->falling = link->level == _stacked;
                break;
            case NS::Deciding: Ready(_state); break;
            default: break;
        }
    }

private:
    // One view of our ingredient: the root streams its position, each link its pose once it falls.
    struct View : net::ViewEndpoint {
        Guest* guest = nullptr;
        bool root = false, falling = false;
        int index = 0, level = 0;
        float x = 1000;
        net::SyncMode syncMode() const override {
            return root || falling ? net::SyncMode::UnreliableOnChange : net::SyncMode::Off;
        }
        void OnSerialize(net::StreamWriter& w) override {
            const double t = engine::Time::time - guest->_stateAt;
            if (root) {
                // It travels until its round's tap, then stays where it was.
                const bool travelling = level == guest->_stacked && guest->_state == NS::PlayingRound && !guest->_tapped;
                if (travelling) x = static_cast<float>(1000 + 2 * std::sin(engine::Time::time));
                w.SendNext(x);
                w.SendNext(3.2f + 0.5f * static_cast<float>(level));
                return;
            }
            // Falls for a second, then lies still on the stack.
            const float settle = -4.0f + 0.5f * static_cast<float>(level);
            const float y = static_cast<float>(std::max<double>(settle, 3.0 - 7.0 * t));
            w.SendNext(1000.0f - 2.0f + 0.4f * static_cast<float>(index));
            w.SendNext(y);
            w.SendNext(0.0f);
        }
        void OnDeserialize(net::StreamReader&, std::int32_t) override {}
        void OnRpc(const std::string&, std::int32_t, std::int32_t) override {}
    };

    void Ready(NS state) { _client.SetLocalPlayerProperties({{"r", true}, {"x", static_cast<int>(state)}}); }

    void Spawn() {
        const auto* key = _client.RoomProperties().Get("i");
        static const char* names[] = {"Beetroot", "Cheese", "Lettuce", "Meat", "Pickle", "Tomato"};
        const auto i = key ? key->AsInt().value_or(0) : 0;
        const std::string name = std::string(names[std::clamp<std::int64_t>(i, 0, 5)]) + " - Multi";
        // As many views as the game's own template has, so both devices number them alike.
        std::uint32_t views = 1;
        if (engine::SceneObject* holder = _templates.Find("Versus Templates"))
            if (engine::SceneObject* t = holder->FindChild(name))
                views = static_cast<std::uint32_t>(t->GetComponentsInChildren<net::NetworkView>(true).size());
        const std::uint32_t id = _client.Instantiate(name, {1000, 3.2f, 0}, 0, views);
        for (auto& link : _links) link->falling = false;  // last round's links lie still
        for (std::uint32_t v = 0; v < views; ++v) {
            auto view = std::make_unique<View>();
            view->guest = this;
            view->root = v == 0;
            view->index = static_cast<int>(v);
            view->level = _stacked;
            _client.RegisterView(id + v, view.get());
            if (v == 0) _roots.push_back(std::move(view));
            else _links.push_back(std::move(view));
        }
        Ready(NS::Spawning);
    }

    engine::Scene& _templates;
    net::RoomClient _client;
    bool _searching = true, _tapped = false, _decided = false;
    NS _state = NS::Starting;
    double _stateAt = 0;
    int _stacked = 0;
    std::vector<std::unique_ptr<View>> _roots, _links;
};

// Frames at four times real time, so the network's own round trips keep up with the game, until
// `done` or `seconds` of real time.
bool Play(HeadlessGame& game, const std::function<bool()>& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > until) return false;
        game.Frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(4000));
    }
    return true;
}

// The machine's noise (an interrupt, another program on the core) lands in one block or two, not
// in the median one.
double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Blocks of the single-player copy's frames and of this game's in turn, on the core this thread
// is on, each pair's order the other way round from the last: the median block of each, and
// the median of the pairs' ratios. `paced`: both play as a window does (HeadlessGame::FramesPaced).
struct InTurn {
    double singleMs, versusMs, ratio;
};
InTurn TimeInTurn(ForkedGame& single, HeadlessGame& versus, int blocks, int framesPerBlock, bool paced) {
    cpu_set_t before;
    const bool known = sched_getaffinity(0, sizeof before, &before) == 0;
    const int cpu = sched_getcpu();
    if (known && cpu >= 0 && ForkedGame::PinThisThread(cpu)) single.PinTo(cpu);
    auto timeSingle = [&] {
        return paced ? single.TimeFramesPaced(framesPerBlock) : single.TimeFrames(framesPerBlock);
    };
    auto timeVersus = [&] {
        return paced ? versus.FramesPaced(framesPerBlock) : versus.FramesTimed(framesPerBlock);
    };
    std::vector<double> singleMs, versusMs, ratios;
    for (int b = 0; b < blocks; ++b) {
        double one = 0, two = 0;
        if (b % 2 == 0) {
            one = timeSingle();
            two = timeVersus();
        } else {
            two = timeVersus();
            one = timeSingle();
        }
        singleMs.push_back(one * 1000.0 / framesPerBlock);
        versusMs.push_back(two * 1000.0 / framesPerBlock);
        ratios.push_back(two / one);
    }
    if (known) sched_setaffinity(0, sizeof before, &before);
    return {Median(singleMs), Median(versusMs), Median(ratios)};
}

// From now on the host deals only this kind of ingredient.
void DealOnly(VersusMatch& host, const std::string& kind) {
    for (const auto& [key, name] : host._multiIngredientKeys)
        if (name == kind + " - Multi") {
            host._multiIngredientKeys = {{key, name}};
            return;
        }
    throw std::runtime_error("no versus template for the kind \"" + kind + "\"");
}

}  // namespace

int main() {
    try {
        net::EmbeddedServer server;
        net::ServerSettings settings;
        settings.port = 0;
        settings.statusIntervalMs = 0;
        settings.logConnections = false;
        std::string error;
        if (!server.Start(settings, &error)) throw std::runtime_error("no embedded server: " + error);
        const std::string address = "127.0.0.1:" + std::to_string(server.port());

        net::RoomService rooms;
        rooms.Configure(address);
        HeadlessGame game(true, HeadlessGame::Begin::Nothing);
        // The client's own share of a frame (reading the socket, sending, flushing) is timed apart.
        double networkSeconds = 0;
        game.engine().AddHook(engine::Engine::Phase::Input, [&rooms, &networkSeconds](float) {
            auto start = Clock::now();
            rooms.client().SetStreamClock(engine::Time::time);
            rooms.client().Service();
            networkSeconds += Seconds(start);
        });
        game.engine().AddHook(engine::Engine::Phase::EndOfFrame, [&rooms, &networkSeconds](float) {
            auto start = Clock::now();
            rooms.client().Flush();
            networkSeconds += Seconds(start);
        });
        game.LoadMainScene();
        game.StartGame();

        // Single player, a stack of 40.
        game.GrowStackTo(40);
        const std::string singleKind = game.Travelling() ? game.Travelling()->sceneObject().name() : "";
        // Nothing but this thread runs game code yet: the copy waits with the stack of 40.
        ForkedGame single(game);
        // The way a player leaves a game: the pause menu, then MENU.
        game.game().TogglePause();
        game.game().Menu();
        game.Frames(30);

        // Versus: the game opens the mode and searches; the guest finds its room.
        MultiplayerManager* manager = MultiplayerManager::Instance;
        if (!manager) throw std::runtime_error("the main scene has no versus manager");
        manager->lobby().StartMultiplayer();
        if (!Play(game, [&] { return manager->lobby().content() == MultiplayerContent::Initialized; }, 30))
            throw std::runtime_error("the game did not connect");
        manager->lobby().VsRandom();
        if (!Play(game, [&] { return rooms.client().InRoom(); }, 30))
            throw std::runtime_error("the game made no room");
        Guest guest(*net::ServerAddress::Parse(address), game.engine().templates());
        int guestHook = game.engine().AddHook(engine::Engine::Phase::Input, [&guest](float) {
            guest.client().Service();
            guest.Frame();
        });
        if (!Play(game, [&] { return manager->match().matchRunning(); }, 30))
            throw std::runtime_error("the match did not start");

        const double cpu0 = OtherThreadsCpuSeconds();
        const double play0 = engine::Time::time;
        double fallSeconds = 0;
        std::uint64_t upHost = 0, downHost = 0, upGuest = 0, downGuest = 0;
        int rounds = 0;
        while (rounds < ROUNDS) {
            if (!Play(game, 
                    [&] {
                        return manager->match().GameState == NS::PlayingRound && manager->match()._you.CurrentIngredient;
                    },
                    30))
            {
                std::string props;
                for (auto& pl : rooms.client().PlayerList()) {
                    props += " [" + std::to_string(pl->actorNumber) + ":";
                    for (auto& [k, v] : pl->customProperties) props += " " + k + "=" + v.ToString();
                    props += "]";
                }
                throw std::runtime_error(std::string("no round came; the match is in ") +
                                         ToString(manager->match().GameState) + props + " active=" + std::to_string(manager->match().isActiveAndEnabled()) + " t=" + std::to_string(engine::Time::time) + " ts=" + std::to_string(engine::Time::timeScale));
            }
            guest.holdTap = rounds == ROUNDS - 1;
            if (rounds == ROUNDS - 1) break;  // both stacks at ROUNDS - 1 + 1 travelling: measured below
            // Lifted over our stack, as the single-player benchmark does, then the tap.
            MultiplayerIngredient* mine = manager->match()._you.CurrentIngredient.get();
            engine::Transform* top = manager->match().GetHightest().first;
            float x = manager->match().yourInterface()->BottomBunAnchor->position().x;
            mine->transform().SetPosition({x, (top ? top->position().y : 0) + PLACE_HEIGHT, 0});
            game.input().ClickNow({engine::Screen::width / 2.0f, engine::Screen::height * 0.25f});
            if (!Play(game, [&] { return manager->match().GameState == NS::Dropping; }, 30))
                throw std::runtime_error("the drop never came");
            if (rounds == ROUNDS - 2) DealOnly(manager->match(), singleKind);  // the next round is measured
            const std::uint64_t u0 = rooms.client().BytesSent(), d0 = rooms.client().BytesReceived();
            const std::uint64_t gu0 = guest.client().BytesSent(), gd0 = guest.client().BytesReceived();
            const double t0 = engine::Time::time;
            if (!Play(game, [&] { return manager->match().GameState != NS::Dropping; }, 30))
                throw std::runtime_error("the round was never decided");
            fallSeconds += engine::Time::time - t0;
            upHost += rooms.client().BytesSent() - u0;
            downHost += rooms.client().BytesReceived() - d0;
            upGuest += guest.client().BytesSent() - gu0;
            downGuest += guest.client().BytesReceived() - gd0;
            if (!Play(game, [&] { return manager->match().GameState != NS::Deciding; }, 30))
                throw std::runtime_error("no decision");
            if (manager->match().gameFinished()) break;
            std::fprintf(stderr, "round %d decided\n", rounds + 1);
            ++rounds;
        }
        const int stacked = rounds;
        // Both stacks stand at 20 (19 settled + the travelling one, on each side): a frame of it.
        Play(game, [] { return false; }, 0.3);
        const double playSeconds = engine::Time::time - play0;
        const double cpu = OtherThreadsCpuSeconds() - cpu0;
        // The other device is idle now (it holds its tap); its client is no part of this one's frame.
        game.engine().RemoveHook(guestHook);
        // One block of each first: the copy's pages are its own and both are warm.
        single.TimeFrames(TURN_FRAMES);
        game.Frames(TURN_FRAMES);
        networkSeconds = 0;
        const InTurn turn = TimeInTurn(single, game, TURN_BLOCKS, TURN_FRAMES, false);
        const double singleMs = turn.singleMs, versusMs = turn.versusMs;
        const double networkMs = networkSeconds * 1000.0 / (TURN_BLOCKS * TURN_FRAMES);
        networkSeconds = 0;
        const InTurn paced = TimeInTurn(single, game, PACED_BLOCKS, PACED_FRAMES, true);
        const double networkPacedMs = networkSeconds * 1000.0 / (PACED_BLOCKS * PACED_FRAMES);

        const double kib = 1024.0;
        std::printf("VersusBench (headless, rendering off, one run)\n");
        std::printf("  rounds played to the measurement: %d (both stacks: %d settled + 1 travelling)\n",
                    stacked + 1, stacked);
        std::printf("  timed in turn, %d blocks of %d frames each, on one core; travelling in both: %s\n",
                    TURN_BLOCKS, TURN_FRAMES, singleKind.c_str());
        std::printf("  frame, single player, stack of 40:   %.4f ms\n", singleMs);
        std::printf("  frame, versus, both stacks at 20:     %.4f ms   ratio %.2fx (goal <= 1.5x: %s)\n",
                    versusMs, turn.ratio, turn.ratio <= 1.5 ? "met" : "missed");
        std::printf("    of which the room client (socket read, streams, flush): %.4f ms; the rest %.4f ms = %.2fx\n",
                    networkMs, versusMs - networkMs, (versusMs - networkMs) / singleMs);
        std::printf("    (unpaced, the streams go out by the wall clock, so these frames carry almost none)\n");
        // In a window the streams go out at their own rate (an unpaced run sends them far less
        // often than its frames), so this is where the room client's share shows.
        std::printf("  paced at 60 frames a second of real time, in turn, %d blocks of %d frames (only their work timed):\n",
                    PACED_BLOCKS, PACED_FRAMES);
        std::printf("    single player %.4f ms, versus %.4f ms (ratio %.2fx), of which the room client %.4f ms\n",
                    paced.singleMs, paced.versusMs, paced.ratio, networkPacedMs);
        std::printf("  while ingredients fall (%.1f s of game time):\n", fallSeconds);
        std::printf("    host  up %.2f KiB/s  down %.2f KiB/s\n", upHost / kib / fallSeconds,
                    downHost / kib / fallSeconds);
        std::printf("    guest up %.2f KiB/s  down %.2f KiB/s   (goal up < 8 KiB/s: %s)\n",
                    upGuest / kib / fallSeconds, downGuest / kib / fallSeconds,
                    std::max(upHost, upGuest) / kib / fallSeconds < 8 ? "met" : "missed");
        std::printf("  server CPU for the room: %.3f s over %.1f s of play = %.2f %% of a core\n", cpu,
                    playSeconds, 100.0 * cpu / playSeconds);
        std::printf("  (unpaced run: game time ran faster than real time, so the server saw this traffic\n"
                    "   compressed; its CPU share per second of real play is at most this figure)\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "VersusBench: %s\n", e.what());
        return 1;
    }
}
