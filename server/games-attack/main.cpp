// SPDX-License-Identifier: MIT
// plonkwich-games-attack: runs one attack on a games service for a while, with a legitimate
// player timed beside it, to see the service hold up. On loopback only: it is for our servers.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/ParseNumber.h"
#include "platform/flags/FlagTable.h"
#include "platform/net/ServerAddress.h"
#include "server/games-attack/GamesProbe.h"
#include "server/games-attack/HttpAttack.h"

namespace {
const char* USAGE =
    "usage: plonkwich-games-attack --attack KIND [--server HOST:PORT] [--seconds T] [--connections N]\n"
    "                              [--addresses N] [--interval S] [--rate R]\n";
const char* USAGE_END = "Legitimate players (sign-in, score report, board) are timed from 127.0.1.x meanwhile.\n";

struct Options {
    std::vector<std::string> kinds;
    net::ServerAddress server{"127.0.0.1", 39741};
    double seconds = 30, interval = 1, rate = -1;
    int connections = -1, addresses = -1;
};

flags::FlagTable Flags(Options& o) {
    flags::FlagTable t;
    t.Stop("--help", "");
    t.Value("--attack", "KIND", "slow-head, slow-body, idle or greedy (several: a comma-separated list)",
            [&o](const std::string& list) {
                bool ok = true;
                for (std::size_t s = 0; s <= list.size();) {
                    auto c = list.find(',', s);
                    o.kinds.push_back(list.substr(s, c == std::string::npos ? std::string::npos : c - s));
                    ok = ok && attack::HttpAttack::KnownKind(o.kinds.back());
                    if (c == std::string::npos) break;
                    s = c + 1;
                }
                return ok;
            });
    t.Value("--server", "HOST:PORT", "the games service, plain HTTP on loopback (default 127.0.0.1:39741)",
            [&o](const std::string& v) {
                auto parsed = net::ServerAddress::Parse(v);
                if (parsed) o.server = *parsed;
                return parsed.has_value();
            });
    t.Value("--seconds", "T", "how long (default 30)",
            [&o](const std::string& v) { return engine::ParseNumber(v, o.seconds) && o.seconds > 0; });
    t.Value("--connections", "N", "attacking connections of each kind (default 100; greedy 8)",
            [&o](const std::string& v) { return engine::ParseNumber(v, o.connections) && o.connections > 0; });
    t.Value("--addresses", "N", "attacker source addresses of each kind, 127.B.0.1 on (default: N / 16)",
            [&o](const std::string& v) {
                return engine::ParseNumber(v, o.addresses) && o.addresses > 0 && o.addresses <= 65000;
            });
    t.Value("--interval", "S", "slow-head, slow-body: seconds between trickled bytes (default 1)",
            [&o](const std::string& v) { return engine::ParseNumber(v, o.interval) && o.interval > 0; });
    t.Value("--rate", "R", "greedy: requests a second per connection (default: as fast as answered)",
            [&o](const std::string& v) { return engine::ParseNumber(v, o.rate); });
    return t;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    const flags::FlagTable table = Flags(options);
    const std::string usage = USAGE + table.Help({.column = 22}) + USAGE_END;
    if (auto done = table.ParseTool(argc, argv, "plonkwich-games-attack", usage)) return *done;
    const std::vector<std::string>& kinds = options.kinds;
    const net::ServerAddress& server = options.server;
    const double seconds = options.seconds, interval = options.interval, rate = options.rate;
    const int connections = options.connections, addresses = options.addresses;
    if (kinds.empty()) {
        std::fprintf(stderr, "plonkwich-games-attack: --attack is one of %s\n%s", attack::HttpAttack::Kinds(), usage.c_str());
        return 2;
    }
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    std::vector<std::unique_ptr<attack::HttpAttack>> attacks;
    int block = 2;
    for (const auto& kind : kinds) {
        attack::HttpAttackOptions o;
        o.kind = kind;
        o.host = server.host;
        o.port = server.port;
        o.connections = connections > 0 ? connections : kind == "greedy" ? 8 : 100;
        o.addresses = addresses > 0 ? addresses : std::max(1, (o.connections + 15) / 16);
        o.addressBlock = block++;
        o.interval = interval;
        o.rate = rate;
        attacks.push_back(std::make_unique<attack::HttpAttack>(o));
        attacks.back()->Start();
    }
    std::vector<double> times;
    int failures = 0;
    std::string lastError;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // Each round a new player from the next of 200 addresses, as players on many machines.
        attack::GamesProbe probe(server.host, server.port, "127.0.1." + std::to_string((times.size() + static_cast<std::size_t>(failures)) % 200 + 1));
        std::string error;
        if (auto t = probe.Round(&error)) times.push_back(*t);
        else ++failures, lastError = error;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& a : attacks) {
        a->Stop();
        std::printf("%s\n", a->Summary().c_str());
    }
    std::printf("player: %zu rounds, %d failed%s%s, sign-in+report+board p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                times.size(), failures, failures ? ": " : "", lastError.c_str(), Percentile(times, 0.5) * 1000,
                Percentile(times, 0.99) * 1000, Percentile(times, 1.0) * 1000);
    return failures == 0 ? 0 : 1;
}
