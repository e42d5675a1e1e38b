// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/net/RoomClient.h"

namespace load {

// What every client of a load thread adds up.
struct LoadCounters {
    std::int64_t reliableSent = 0, reliableDelivered = 0;
    std::int64_t streamsSent = 0, streamsDelivered = 0;
    std::vector<float> latencyUs;          // every delivery
    std::vector<float> reliableLatencyUs;  // reliable deliveries only
    std::vector<std::int64_t> sentUs;      // each delivery's send time (wall clock), as latencyUs
};

// One player of a load room: matches by friend code, then plays at game rates: player
// properties, room properties and remote calls from the host, events, and one networked object
// of five streamed views. Every message carries its send time; its delivery time is when the
// kernel queued its datagram on this client's socket, so however long the tool itself takes to
// get round to reading it never counts as relay latency.
class LoadClient : public net::RoomCallbacks, public net::ObjectHandler {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint32_t MANAGER_VIEW = 1;
    static constexpr std::uint32_t VIEWS_PER_OBJECT = 5;

    // A guest names the host it follows into the room; the host passes nullptr.
    // `localAddress`: the loopback address to send from (empty: any).
    LoadClient(std::string nick, std::string code, const LoadClient* host, LoadCounters& counters,
               std::uint32_t seed, const std::string& localAddress = {});
    ~LoadClient() override;

    void Connect(const net::ServerAddress& address);
    // Pumps the network; in the matching phase joins the room, in the traffic phase sends what is due.
    void Tick(bool matching, bool sending);
    // When this client next has something to do without being spoken to: a frame of the game's
    // loop, a stream send or a message of the traffic schedule.
    Clock::time_point NextDue() const;
    bool Matched() const { return client.InRoom() && client.PlayerList().size() == 2 && objectSeen_; }
    bool Failed() const { return failed_; }

    // RoomCallbacks
    void OnConnectedToMaster() override;
    void OnDisconnected(const std::string& reason) override;
    void OnJoinRoomFailed(net::ErrorCode, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnPlayerPropertiesUpdate(const net::PlayerHandle& p, const net::PropertyTable& changed) override;
    void OnRoomPropertiesUpdate(const net::PropertyTable& changed) override;
    void OnEvent(std::uint8_t code, const net::Value& payload, std::int32_t sender) override;
    // ObjectHandler
    void OnRemoteInstantiate(const net::ObjectInfo& object) override;
    void OnObjectDestroyed(std::uint32_t) override {}

    net::RoomClient client;
    int serverIndex = 0;  // of the servers the load is spread over

private:
    class View;
    class ManagerView;

    void Delivered(std::int64_t sentUs, bool reliable);
    // Arrival time of the datagram read last, in NowUs() time.
    std::int64_t ArrivalUs() const;
    void StartTraffic(Clock::time_point now);
    static std::int64_t NowUs();

    std::string code_;
    const LoadClient* hostToFollow_;
    bool streaming_ = false;
    LoadCounters& counters_;
    std::mt19937 rng_;
    bool connected_ = false, joinAsked_ = false, failed_ = false, objectMade_ = false, objectSeen_ = false;
    bool trafficStarted_ = false;
    Clock::time_point nextFrame_, nextStream_, nextProps_, nextRoomProps_, nextRpc_, nextEvent_;
    std::int64_t serviceStartUs_ = 0;  // when the current Service() started reading the socket
    int seq_ = 0;
    std::vector<std::unique_ptr<View>> views_;
    std::unique_ptr<ManagerView> manager_;
};

}  // namespace load
