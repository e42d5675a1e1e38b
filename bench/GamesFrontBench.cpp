// SPDX-License-Identifier: MIT
// The games service's HTTP front under attack, measured side by side in one run against a real
// plonkwich-server: a legitimate player's sign-in + score report + board read alone, and beside
// slow-head, idle and greedy kept-alive attackers; the server's memory during and after; the same
// round straight on the store (the HTTP layer's cost); and many idle connections held at once.
//
//   build/bench/GamesFrontBench [--rounds N] [--slow N] [--idle N] [--greedy N] [--held N] [--seconds S]
// (the rounds alone and beside the attack run for at least S seconds each, default 15, so the
// attackers meet their deadlines and come back meanwhile)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/ParseNumber.h"
#include "platform/flags/FlagTable.h"
#include "platform/services/games/GamesStore.h"
#include "platform/services/games/Secrets.h"
#include "server/games-attack/GamesProbe.h"
#include "server/games-attack/HttpAttack.h"
#include "testsupport/TempDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
    int failures = 0;
    std::size_t n = 0;
};
Stats Of(std::vector<double> v, int failures) {
    Stats s;
    s.failures = failures;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))]; };
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = v.back();
    return s;
}

// plonkwich-server as a child process, its log in a file, its games port read from the log.
class Server {
public:
    Server(const fs::path& dir, std::vector<std::string> extra) : log_(dir / "server.log") {
        std::vector<std::string> args = {PLONKWICH_SERVER_PROGRAM, "--port", "0", "--games-port", "0", "--quiet",
                                         "--status-interval", "0", "--games-db", (dir / "games.sqlite").string(),
                                         // the players report bare scores: the front is what is measured
                                         "--games-unverified-scores"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && port_ == 0 && Clock::now() < until) {
            std::ifstream in(log_);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch m;
            const std::string s = text.str();
            if (std::regex_search(s, m, std::regex(R"(games service on [^ ]+:(\d+) \(TCP)"))) port_ = std::stoi(m[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }
    // Resident memory in MiB.
    double Rss() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }

private:
    fs::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// `rounds` legitimate rounds, each from the next of 200 addresses (so the player's own rate limit
// is not what is measured); `sample` runs after each.
Stats Rounds(std::uint16_t port, int rounds, const std::function<void()>& sample = {},
             std::vector<double>* all = nullptr, double seconds = 0) {
    std::vector<double> ms;
    int failures = 0;
    static int next = 0;
    std::string last;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; i < rounds || Clock::now() < until; ++i) {
        const int n = next++ % 200 + 1;
        attack::GamesProbe probe("127.0.0.1", port, "127.0.1." + std::to_string(n));
        std::string error;
        if (auto t = probe.Round(&error, 10)) ms.push_back(*t * 1000);
        else ++failures, last = error;
        if (sample) sample();
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // players pause
    }
    if (failures) std::fprintf(stderr, "  a failed round: %s\n", last.c_str());
    if (all) all->insert(all->end(), ms.begin(), ms.end());
    return Of(ms, failures);
}

// The same round straight on a store: sign-in of a new player, a report raising its best, the board.
Stats StoreRounds(const fs::path& file, int rounds, std::vector<double>* all = nullptr) {
    std::string error;
    auto store = services::GamesStore::Open(file, &error);
    if (!store) {
        std::fprintf(stderr, "store: %s\n", error.c_str());
        return {};
    }
    static std::mt19937_64 rng(7);
    std::vector<double> ms;
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        char id[33];
        std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                      static_cast<unsigned long long>(rng()));
        const auto start = Clock::now();
        std::int64_t row = 0;
        const bool ok =
            store->SignInPlayer(id, services::Secrets::Sha256(std::string("plonkwich-device:") + id), "Store", 1, &row) !=
                services::GamesStorage::SignIn::Failed &&
            store->ReportScore(row, "most_ingredients", static_cast<std::int64_t>(rng() % 1000), 1) &&
            store->Leaderboard("most_ingredients", row);
        if (ok) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        else ++failures;
    }
    if (all) all->insert(all->end(), ms.begin(), ms.end());
    return Of(ms, failures);
}

void Print(const char* what, const Stats& s) {
    std::printf("  %-20s %5zu rounds  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  failures %d\n", what, s.n, s.p50, s.p99,
                s.max, s.failures);
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (!done() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 300, slow = 2000, idle = 2000, greedy = 8, held = 10000, seconds = 15;
    flags::FlagTable t;
    t.Stop("--help", "");
    for (auto [name, into] : {std::pair{"--rounds", &rounds}, {"--slow", &slow}, {"--idle", &idle},
                              {"--greedy", &greedy}, {"--held", &held}, {"--seconds", &seconds}})
        t.Value(name, "N", "", flags::FlagTable::Number(*into, 0, 1'000'000));
    const auto parsed = t.Parse({argv + 1, argv + argc});
    if (parsed.stoppedAt) {
        std::puts("usage: GamesFrontBench [--rounds N] [--slow N] [--idle N] [--greedy N] [--held N] [--seconds S]");
        return 0;
    }
    if (parsed.error) {
        std::fprintf(stderr, "GamesFrontBench: bad argument %s\n", parsed.error->flag.c_str());
        return 2;
    }
    engine::Log::SetInfoEnabled(false);
    // Both ends of every held connection are ours: the server's and the attackers'.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    std::printf("open files allowed: %llu\n", static_cast<unsigned long long>(files.rlim_cur));

    TempDir scratch("plonkwich-front-bench");
    const fs::path dir = scratch.path();
    fs::create_directories(dir / "attack");
    fs::create_directories(dir / "held");
    fs::create_directories(dir / "store");
    {
        Server server(dir / "attack", {});
        if (!server.port()) {
            std::fprintf(stderr, "the server did not start\n");
            return 1;
        }
        Rounds(server.port(), 30);  // warm: caches, first pages of the database
        std::printf("legitimate sign-in + report + board, at least %d rounds and %d s each, one after another:\n",
                    rounds, seconds);
        const Stats alone = Rounds(server.port(), rounds, {}, nullptr, seconds);
        Print("alone", alone);
        const double rssBefore = server.Rss();  // the attack-free size, with the players' sessions and cache

        auto make = [&](const std::string& kind, int n, int block) {
            attack::HttpAttackOptions o;
            o.kind = kind;
            o.port = server.port();
            o.connections = n;
            o.addresses = std::max(1, (n + 15) / 16);
            o.addressBlock = block;
            o.interval = 1;
            return std::make_unique<attack::HttpAttack>(o);
        };
        auto slowHead = make("slow-head", slow, 2);
        auto idleOnes = make("idle", idle, 3);
        auto greedyOnes = make("greedy", greedy, 4);
        greedyOnes->Start();
        slowHead->Start();
        idleOnes->Start();
        WaitFor([&] { return slowHead->counts().open + idleOnes->counts().open >= static_cast<std::uint64_t>(slow + idle); },
                std::chrono::seconds(30));
        std::printf("  attack under way: %llu slow-head and %llu idle connections open, %d greedy clients\n",
                    static_cast<unsigned long long>(slowHead->counts().open),
                    static_cast<unsigned long long>(idleOnes->counts().open), greedy);
        double rssPeak = server.Rss();
        const Stats attacked =
            Rounds(server.port(), rounds, [&] { rssPeak = std::max(rssPeak, server.Rss()); }, nullptr, seconds);
        Print("beside the attack", attacked);
        std::printf("  p99 under attack / alone: %.2fx (goal < 3x, and p99 < 50 ms)\n", attacked.p99 / std::max(1e-9, alone.p99));
        const auto sh = slowHead->counts(), id = idleOnes->counts(), gr = greedyOnes->counts();
        greedyOnes->Stop();
        slowHead->Stop();
        idleOnes->Stop();
        std::printf("  attackers: slow-head %llu connected, %llu closed by the server; idle %llu connected, %llu "
                    "closed; greedy %llu answered, %llu told 429\n",
                    static_cast<unsigned long long>(sh.connected), static_cast<unsigned long long>(sh.closedByServer),
                    static_cast<unsigned long long>(id.connected), static_cast<unsigned long long>(id.closedByServer),
                    static_cast<unsigned long long>(gr.answered), static_cast<unsigned long long>(gr.refused));
        const double rssAfterAttack = server.Rss();
        const auto stopped = Clock::now();
        const bool back = WaitFor([&] { return server.Rss() <= rssBefore * 1.10 + 1.0; }, std::chrono::seconds(60));
        const double backSeconds = std::chrono::duration<double>(Clock::now() - stopped).count();
        std::printf("server memory: %.1f MiB before, %.1f MiB peak under attack (goal < 128), %.1f MiB when it "
                    "stopped, %.1f MiB %s %.1f s later\n",
                    rssBefore, rssPeak, rssAfterAttack, server.Rss(), back ? "(back) after" : "(NOT back) after",
                    backSeconds);

        // Interleaved, so a busy disk weighs on both alike.
        std::printf("the HTTP layer's cost: the same round over HTTP and straight on a store on the same disk, in turn:\n");
        std::vector<double> httpMs, storeMs;
        int httpFailed = 0, storeFailed = 0;
        for (int i = 0; i < rounds; i += 10) {
            const Stats h = Rounds(server.port(), 10, {}, &httpMs);
            const Stats st = StoreRounds(dir / "store" / "games.sqlite", 10, &storeMs);
            httpFailed += h.failures;
            storeFailed += st.failures;
        }
        const Stats viaHttp = Of(httpMs, httpFailed), store = Of(storeMs, storeFailed);
        Print("store only", store);
        Print("over HTTP", viaHttp);
        std::printf("  HTTP p99 / store p99: %.2fx (goal < 2x)\n", viaHttp.p99 / std::max(1e-9, store.p99));

        // Throughput: several players at once, each from its own address, for a few seconds.
        std::atomic<int> done{0}, failed{0};
        std::vector<std::thread> players;
        const auto until = Clock::now() + std::chrono::seconds(5);
        for (int t = 0; t < 8; ++t)
            players.emplace_back([&, t] {
                int n = 0;
                while (Clock::now() < until) {
                    attack::GamesProbe probe("127.0.0.1", server.port(),
                                             "127.0.2." + std::to_string(t * 30 + n++ % 30 + 1));
                    if (probe.Round(nullptr, 10)) ++done;
                    else ++failed;
                }
            });
        for (auto& p : players) p.join();
        std::printf("  8 players at once: %.0f rounds/s (%.0f requests/s), %d failed\n", done / 5.0, done * 3 / 5.0,
                    failed.load());
    }
    {
        Server server(dir / "held", {"--games-idle-seconds", "600", "--games-connections", std::to_string(held + 100)});
        if (!server.port()) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double before = server.Rss();
        attack::HttpAttackOptions o;
        o.kind = "idle";
        o.port = server.port();
        o.connections = held;
        o.addresses = (held + 15) / 16;
        o.reconnect = false;
        attack::HttpAttack hold(o);
        hold.Start();
        WaitFor([&] { return hold.counts().connected >= static_cast<std::uint64_t>(held); }, std::chrono::seconds(60));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double during = server.Rss();
        const auto open = hold.counts().open;
        std::string error;
        attack::GamesProbe probe("127.0.0.1", server.port());
        const bool served = probe.Round(&error, 10).has_value();
        std::printf("%llu idle connections held at once: server memory %.1f MiB -> %.1f MiB, %.2f KiB per connection; "
                    "a player beside them %s\n",
                    static_cast<unsigned long long>(open), before, during,
                    open ? (during - before) * 1024.0 / static_cast<double>(open) : 0.0,
                    served ? "served" : ("NOT served: " + error).c_str());
        hold.Stop();
    }
    return 0;
}
