// SPDX-License-Identifier: MIT
// Relay latency of the room server against a raw ENet echo of the same messages, in one run.
// The same pairs of bare ENet peers send the same encoded messages at game rates (a five-view
// stream every 50 ms, a reliable event every 250 ms) through each; a message's latency runs from
// its send time to the kernel's receive stamp on the other peer's socket, so the bench's own loop
// never counts. One sample is noisy on a shared machine, so the two servers take turns over
// several rounds and the medians of the rounds are reported, with both the p50 and p99 ratios.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <linux/sockios.h>
#include <sched.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/WireCodec.h"
#include "platform/net/server/EmbeddedServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int PAIRS = 100;
constexpr int ROUNDS = 7;
constexpr double SECONDS_PER_ROUND = 2;

// Wall-clock microseconds: the clock the kernel stamps received datagrams with.
std::int64_t NowUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

// When the datagram read last on `socket` reached it (that of the message being read, or of a
// later one: never earlier than the truth).
std::int64_t ArrivalUs(ENetSocket socket) {
    timespec ts{};
    if (ioctl(socket, SIOCGSTAMPNS, &ts) == 0 && ts.tv_sec > 0)
        return std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
    return NowUs();
}

// Forwards every packet, untouched, to the other peer of its pair (peers pair in connection order).
class RawEcho {
public:
    RawEcho() {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = 0;
        host_ = enet_host_create(&a, 2 * PAIRS + 8, net::CHANNEL_COUNT, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        port = bound.port;
        thread_ = std::thread([this] { Run(); });
    }
    ~RawEcho() {
        stop_ = true;
        thread_.join();
        enet_host_destroy(host_);
    }
    std::uint16_t port = 0;

private:
    void Run() {
        ENetPeer* waiting = nullptr;  // connected, its partner not yet
        ENetEvent e;
        while (!stop_) {
            if (enet_host_service(host_, &e, 5) <= 0) continue;
            do {
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    e.peer->data = waiting;
                    if (waiting) waiting->data = e.peer;
                    waiting = waiting ? nullptr : e.peer;
                } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                    if (auto* partner = static_cast<ENetPeer*>(e.peer->data)) partner->data = nullptr;
                    e.peer->data = nullptr;
                    if (waiting == e.peer) waiting = nullptr;
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (auto* partner = static_cast<ENetPeer*>(e.peer->data)) {
                        ENetPacket* p = enet_packet_create(e.packet->data, e.packet->dataLength,
                                                           e.channelID == net::RELIABLE_CHANNEL
                                                               ? ENET_PACKET_FLAG_RELIABLE
                                                               : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
                        if (enet_peer_send(partner, e.channelID, p) != 0) enet_packet_destroy(p);
                    }
                    enet_packet_destroy(e.packet);
                }
            } while (enet_host_check_events(host_, &e) > 0);
            enet_host_flush(host_);
        }
    }
    ENetHost* host_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Peer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false, joined = false, gone = false;
    std::uint32_t actor = 0;
};

void Pump(Peer& p, std::vector<float>* latencies) {
    if (!p.host) return;
    ENetEvent e;
    while (enet_host_service(p.host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) p.connected = true;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) p.gone = true;
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        const std::int64_t arrived = ArrivalUs(p.host->socket);
        auto d = net::WireCodec::Decode({e.packet->data, e.packet->dataLength});
        enet_packet_destroy(e.packet);
        if (!d.message) continue;
        std::optional<std::int64_t> sent;
        if (auto* j = std::get_if<net::Joined>(&*d.message)) {
            p.joined = true;
            p.actor = static_cast<std::uint32_t>(j->actor);
        }
        if (auto* m = std::get_if<net::EventRaised>(&*d.message)) sent = m->event.payload.AsInt();
        if (auto* m = std::get_if<net::RaiseEvent>(&*d.message)) sent = m->payload.AsInt();
        if (auto* m = std::get_if<net::StreamsRelayed>(&*d.message); m && !m->entries.empty())
            sent = m->entries[0].values[2].AsInt();
        if (auto* m = std::get_if<net::Streams>(&*d.message); m && !m->entries.empty())
            sent = m->entries[0].values[2].AsInt();
        if (sent && latencies) latencies->push_back(static_cast<float>(arrived - *sent));
    }
}

void Send(Peer& p, const net::Message& m, std::uint8_t channel) {
    const auto bytes = net::WireCodec::Encode(m);
    ENetPacket* packet = enet_packet_create(
        bytes.data(), bytes.size(),
        channel == net::RELIABLE_CHANNEL ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (enet_peer_send(p.peer, channel, packet) != 0) enet_packet_destroy(packet);
}

template <class F>
bool PumpUntil(std::vector<Peer>& peers, F done) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > until) return false;
        for (auto& p : peers) Pump(p, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

struct Distribution {
    double p50Us = 0, p99Us = 0;
    std::size_t samples = 0;
};

// One round of the traffic against a server on `port`; `roomServer` says whether to join rooms
// first. False if the peers could not connect or join.
bool Traffic(std::uint16_t port, bool roomServer, int round, Distribution& out) {
    std::vector<Peer> peers(2 * PAIRS);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    bool ok = true;
    for (std::size_t i = 0; i < peers.size() && ok; ++i) {
        auto& p = peers[i];
        // Each peer sends from a loopback address of its own, as players on their own machines do
        // (the server limits connections per address).
        ENetAddress local{};
        const std::string address = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        enet_address_set_host_ip(&local, address.c_str());
        p.host = enet_host_create(&local, 1, net::CHANNEL_COUNT, 0, 0);
        p.peer = enet_host_connect(p.host, &a, net::CHANNEL_COUNT, 0);
        timespec ts{};
        ioctl(p.host->socket, SIOCGSTAMPNS, &ts);  // turns on receive stamps for this socket
        // The echo pairs peers in connection order, so each waits for the one before.
        ok = PumpUntil(peers, [&] { return p.connected; });
        if (ok && roomServer) {
            Send(p, net::Hello{PLONKWICH_APP_ID, PLONKWICH_VERSION, "bench"}, net::RELIABLE_CHANNEL);
            Send(p,
                 net::JoinOrCreateRoom{"bench-" + std::to_string(round) + "-" + std::to_string(i / 2),
                                       {2, false, true}},
                 net::RELIABLE_CHANNEL);
            ok = PumpUntil(peers, [&] { return p.joined; });
        } else {
            p.actor = static_cast<std::uint32_t>(i % 2 + 1);
        }
    }
    std::vector<float> latencies;
    if (ok) {
        // Each peer owns one object of five views, whose streams it sends.
        for (auto& p : peers)
            Send(p, net::Instantiate{{p.actor * net::VIEWS_PER_ACTOR + 1, 5, 0, "Meat - Multi", {}, 0}},
                 net::RELIABLE_CHANNEL);
        std::vector<Clock::time_point> nextStream(peers.size()), nextEvent(peers.size());
        const auto start = Clock::now();
        for (std::size_t i = 0; i < peers.size(); ++i) {
            nextStream[i] = start + std::chrono::microseconds((i * 50'000) / peers.size());
            nextEvent[i] = start + std::chrono::microseconds((i * 250'000) / peers.size());
        }
        while (Clock::now() - start < std::chrono::duration<double>(SECONDS_PER_ROUND)) {
            const auto now = Clock::now();
            for (std::size_t i = 0; i < peers.size(); ++i) {
                auto& p = peers[i];
                bool sent = false;
                if (now >= nextStream[i]) {
                    nextStream[i] += std::chrono::milliseconds(50);
                    net::Streams s;
                    for (std::uint32_t v = 0; v < 5; ++v)
                        s.entries.push_back({p.actor * net::VIEWS_PER_ACTOR + 1 + v,
                                             {net::Value(1.5f), net::Value(-2.f), net::Value(NowUs())}});
                    Send(p, s, net::STREAM_CHANNEL);
                    sent = true;
                }
                if (now >= nextEvent[i]) {
                    nextEvent[i] += std::chrono::milliseconds(250);
                    Send(p, net::RaiseEvent{1, net::Value(NowUs())}, net::RELIABLE_CHANNEL);
                    sent = true;
                }
                if (sent) enet_host_flush(p.host);
            }
            for (auto& p : peers) Pump(p, &latencies);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    for (auto& p : peers) {
        if (!p.host) continue;
        enet_peer_disconnect_now(p.peer, 0);
        enet_host_flush(p.host);
        enet_host_destroy(p.host);
    }
    // Let the servers see every goodbye before the next round connects its peers.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!ok || latencies.empty()) return false;
    std::sort(latencies.begin(), latencies.end());
    out.samples = latencies.size();
    out.p50Us = latencies[latencies.size() / 2];
    out.p99Us = latencies[latencies.size() * 99 / 100];
    return true;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Summary {
    double roomP50 = 0, roomP99 = 0, echoP50 = 0, echoP99 = 0;
    double ratioP50 = 0, ratioP99 = 0;  // medians of the rounds' ratios
    double ratioP50Min = 0, ratioP50Max = 0, ratioP99Min = 0, ratioP99Max = 0;
    int rounds = 0;
};
Summary gSummary;

void BM_RoomServerAgainstRawEcho(benchmark::State& state) {
    net::ServerSettings s;  // the defaults plonkwich-server runs with
    s.port = 0;
    s.logConnections = false;
    s.statusIntervalMs = 0;
    net::EmbeddedServer server;
    if (!server.Start(s)) {
        state.SkipWithError("server did not start");
        return;
    }
    RawEcho echo;
    std::vector<double> roomP50, roomP99, echoP50, echoP99, ratioP50, ratioP99;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            // Alternate which goes first, so a drift in the machine's load favours neither.
            Distribution room, raw;
            const bool roomFirst = round % 2 == 1;
            bool ok =
                roomFirst ? Traffic(server.port(), true, round, room) : Traffic(echo.port, false, round, raw);
            ok = ok && (roomFirst ? Traffic(echo.port, false, round, raw)
                                  : Traffic(server.port(), true, round, room));
            if (!ok) {
                state.SkipWithError("peers could not connect or join");
                return;
            }
            // Each round on its own line, to show how much one sample of a p99 moves.
            std::fprintf(stderr, "round %d: room p50 %.0f p99 %.0f (%zu), echo p50 %.0f p99 %.0f (%zu)\n",
                         round, room.p50Us, room.p99Us, room.samples, raw.p50Us, raw.p99Us, raw.samples);
            roomP50.push_back(room.p50Us), roomP99.push_back(room.p99Us);
            echoP50.push_back(raw.p50Us), echoP99.push_back(raw.p99Us);
            ratioP50.push_back(room.p50Us / raw.p50Us), ratioP99.push_back(room.p99Us / raw.p99Us);
        }
    }
    Summary& m = gSummary;
    m.rounds = static_cast<int>(ratioP50.size());
    m.roomP50 = Median(roomP50), m.roomP99 = Median(roomP99);
    m.echoP50 = Median(echoP50), m.echoP99 = Median(echoP99);
    m.ratioP50 = Median(ratioP50), m.ratioP99 = Median(ratioP99);
    m.ratioP50Min = *std::min_element(ratioP50.begin(), ratioP50.end());
    m.ratioP50Max = *std::max_element(ratioP50.begin(), ratioP50.end());
    m.ratioP99Min = *std::min_element(ratioP99.begin(), ratioP99.end());
    m.ratioP99Max = *std::max_element(ratioP99.begin(), ratioP99.end());
    state.counters["room_p50_us"] = m.roomP50;
    state.counters["room_p99_us"] = m.roomP99;
    state.counters["echo_p50_us"] = m.echoP50;
    state.counters["echo_p99_us"] = m.echoP99;
    state.counters["ratio_p50"] = m.ratioP50;
    state.counters["ratio_p99"] = m.ratioP99;
}

BENCHMARK(BM_RoomServerAgainstRawEcho)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // On a shared machine the p99 is mostly other processes' time slices. Where allowed, the
    // bench and the servers' threads (which inherit it) run at a real-time priority: both servers
    // alike, so the ratio is of them, not of the neighbours. They sleep whenever idle.
    sched_param priority{};
    priority.sched_priority = 10;
    const bool realTime = sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
    engine::Log::SetInfoEnabled(false);
    net::EnetLibrary::Acquire();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Summary& m = gSummary;
    if (m.rounds > 0)
        std::printf(
            "{\"pairs\":%d,\"rounds\":%d,\"room_p50_us\":%.0f,\"room_p99_us\":%.0f,\"echo_p50_us\":%.0f,"
            "\"echo_p99_us\":%.0f,\"ratio_p50\":%.2f,\"ratio_p99\":%.2f,\"ratio_p50_range\":[%.2f,%.2f],"
            "\"ratio_p99_range\":[%.2f,%.2f],\"real_time\":%s}\n",
            PAIRS, m.rounds, m.roomP50, m.roomP99, m.echoP50, m.echoP99, m.ratioP50, m.ratioP99,
            m.ratioP50Min, m.ratioP50Max, m.ratioP99Min, m.ratioP99Max, realTime ? "true" : "false");
    return 0;
}
