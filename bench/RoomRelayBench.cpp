// SPDX-License-Identifier: MIT
// Relay latency of the room server against a raw ENet echo of the same messages, in one run.
// The same pairs of bare ENet peers send the same encoded messages at game rates (a five-view
// stream every 50 ms, a reliable event every 250 ms) through each; the receiver reads the send
// time out of what arrives. Prints both distributions and the ratio of the room server's to the echo's.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/WireCodec.h"
#include "platform/net/server/EmbeddedServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPairs = 100;
constexpr double kSeconds = 4;

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Forwards every packet, untouched, to the other peer of its pair (peers pair in connection order).
class RawEcho {
public:
    RawEcho() {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = 0;
        _host = enet_host_create(&a, 2 * kPairs + 8, net::kChannelCount, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(_host->socket, &bound);
        port = bound.port;
        _thread = std::thread([this] { Run(); });
    }
    ~RawEcho() {
        _stop = true;
        _thread.join();
        enet_host_destroy(_host);
    }
    std::uint16_t port = 0;

private:
    void Run() {
        std::vector<ENetPeer*> order;
        ENetEvent e;
        while (!_stop) {
            if (enet_host_service(_host, &e, 5) <= 0) continue;
            do {
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    e.peer->data = nullptr;
                    order.push_back(e.peer);
                    if (order.size() % 2 == 0) {
                        ENetPeer* a = order[order.size() - 2];
                        a->data = e.peer;
                        e.peer->data = a;
                    }
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (auto* partner = static_cast<ENetPeer*>(e.peer->data)) {
                        ENetPacket* p = enet_packet_create(e.packet->data, e.packet->dataLength,
                                                           e.channelID == net::kReliableChannel
                                                               ? ENET_PACKET_FLAG_RELIABLE
                                                               : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
                        if (enet_peer_send(partner, e.channelID, p) != 0) enet_packet_destroy(p);
                    }
                    enet_packet_destroy(e.packet);
                }
            } while (enet_host_check_events(_host, &e) > 0);
            enet_host_flush(_host);
        }
    }
    ENetHost* _host = nullptr;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

struct Peer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false, joined = false;
    std::uint32_t actor = 0;
};

void Pump(Peer& p, std::vector<float>* latencies) {
    if (!p.host) return;
    ENetEvent e;
    while (enet_host_service(p.host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) p.connected = true;
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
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
        if (sent && latencies) latencies->push_back(static_cast<float>(NowUs() - *sent));
    }
}

void Send(Peer& p, const net::Message& m, std::uint8_t channel) {
    const auto bytes = net::WireCodec::Encode(m);
    ENetPacket* packet = enet_packet_create(
        bytes.data(), bytes.size(),
        channel == net::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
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

// One run of the traffic against a server on `port`; `roomServer` says whether to join rooms first.
Distribution Traffic(std::uint16_t port, bool roomServer, benchmark::State& state) {
    std::vector<Peer> peers(2 * kPairs);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    for (std::size_t i = 0; i < peers.size(); ++i) {
        auto& p = peers[i];
        p.host = enet_host_create(nullptr, 1, net::kChannelCount, 0, 0);
        p.peer = enet_host_connect(p.host, &a, net::kChannelCount, 0);
        // The echo pairs peers in connection order, so each waits for the one before.
        if (!PumpUntil(peers, [&] { return p.connected; })) state.SkipWithError("connect failed");
        if (roomServer) {
            Send(p, net::Hello{PLONKWICH_APP_ID, PLONKWICH_VERSION, "bench"}, net::kReliableChannel);
            Send(p, net::JoinOrCreateRoom{"bench-" + std::to_string(i / 2), {2, false, true}},
                 net::kReliableChannel);
            if (!PumpUntil(peers, [&] { return p.joined; })) state.SkipWithError("join failed");
        } else {
            p.actor = static_cast<std::uint32_t>(i % 2 + 1);
        }
    }
    // Each peer owns one object of five views, whose streams it sends.
    for (auto& p : peers)
        Send(p, net::Instantiate{{p.actor * net::kViewsPerActor + 1, 5, 0, "Meat - Multi", {}, 0}},
             net::kReliableChannel);
    std::vector<float> latencies;
    std::vector<Clock::time_point> nextStream(peers.size()), nextEvent(peers.size());
    const auto start = Clock::now();
    for (std::size_t i = 0; i < peers.size(); ++i) {
        nextStream[i] = start + std::chrono::microseconds((i * 50'000) / peers.size());
        nextEvent[i] = start + std::chrono::microseconds((i * 250'000) / peers.size());
    }
    while (Clock::now() - start < std::chrono::duration<double>(kSeconds)) {
        const auto now = Clock::now();
        for (std::size_t i = 0; i < peers.size(); ++i) {
            auto& p = peers[i];
            if (now >= nextStream[i]) {
                nextStream[i] += std::chrono::milliseconds(50);
                net::Streams s;
                for (std::uint32_t v = 0; v < 5; ++v)
                    s.entries.push_back({p.actor * net::kViewsPerActor + 1 + v,
                                         {net::Value(1.5f), net::Value(-2.f), net::Value(NowUs())}});
                Send(p, s, net::kStreamChannel);
            }
            if (now >= nextEvent[i]) {
                nextEvent[i] += std::chrono::milliseconds(250);
                Send(p, net::RaiseEvent{1, net::Value(NowUs())}, net::kReliableChannel);
            }
            enet_host_flush(p.host);
        }
        for (auto& p : peers) Pump(p, &latencies);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (auto& p : peers) {
        enet_peer_disconnect_now(p.peer, 0);
        enet_host_flush(p.host);
        enet_host_destroy(p.host);
    }
    Distribution d;
    d.samples = latencies.size();
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        d.p50Us = latencies[latencies.size() / 2];
        d.p99Us = latencies[latencies.size() * 99 / 100];
    }
    return d;
}

Distribution gRoom, gEcho;

void Report(benchmark::State& state, const Distribution& d) {
    state.counters["p50_us"] = d.p50Us;
    state.counters["p99_us"] = d.p99Us;
    state.counters["samples"] = static_cast<double>(d.samples);
}

void BM_RoomServerRelay(benchmark::State& state) {
    net::ServerSettings s;
    s.port = 0;
    s.logConnections = false;
    s.statusIntervalMs = 0;
    net::EmbeddedServer server;
    if (!server.Start(s)) state.SkipWithError("server did not start");
    for (auto _ : state) gRoom = Traffic(server.port(), true, state);
    Report(state, gRoom);
}

void BM_RawEnetEcho(benchmark::State& state) {
    RawEcho echo;
    for (auto _ : state) gEcho = Traffic(echo.port, false, state);
    Report(state, gEcho);
}

BENCHMARK(BM_RawEnetEcho)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoomServerRelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetInfoEnabled(false);
    net::EnetLibrary::Acquire();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gEcho.p50Us > 0 && gRoom.p50Us > 0)
        std::printf(
            "{\"pairs\":%d,\"room_p50_us\":%.0f,\"room_p99_us\":%.0f,\"echo_p50_us\":%.0f,\"echo_p99_us\":%."
            "0f,"
            "\"ratio_p50\":%.2f,\"ratio_p99\":%.2f}\n",
            kPairs, gRoom.p50Us, gRoom.p99Us, gEcho.p50Us, gEcho.p99Us, gRoom.p50Us / gEcho.p50Us,
            gRoom.p99Us / gEcho.p99Us);
    return 0;
}
