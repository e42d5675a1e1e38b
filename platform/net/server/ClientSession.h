// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/net/PropertyTable.h"
#include "platform/net/server/SendQueue.h"

struct _ENetPeer;

namespace net {

class ServerRoom;

// The server's view of one connected client: who it is, where it is, and how well it behaves.
class ClientSession {
public:
    using Clock = std::chrono::steady_clock;

    ClientSession(std::uint32_t id, _ENetPeer* peer, std::uint32_t host, std::string address,
                  Clock::time_point now);

    std::uint32_t id() const { return id_; }
    _ENetPeer* peer() const { return peer_; }
    const std::string& address() const { return address_; }
    std::uint32_t host() const { return host_; }  // the source address, as ENet keeps it
    Clock::time_point connectedAt() const { return connectedAt_; }

    bool greeted = false;
    bool closing = false;  // disconnect under way; nothing more is served
    std::string nickname;
    PropertyTable properties;  // kept across rooms
    ServerRoom* room = nullptr;
    std::int32_t actor = 0;  // in the current room; 0 outside
    Clock::time_point lobbySince;  // when it was last greeted or left a room
    bool usedReservation = false;  // came with a place another server of the lobby reserved
    std::uint64_t lobbyTicket = 0;  // a search waiting for the shared lobby's answer
    bool handedOn = false;          // sent to another server's room of its friend code

    // Reliable messages past what its ENet window takes now (see RoomServer::Deliver).
    SendQueue backlog;
    bool backlogListed = false;      // on the server's list of clients with a backlog
    std::uint64_t handedPass = 0;    // the send pass that `handedBytes` counts for
    std::size_t handedBytes = 0;     // reliable bytes handed to ENet since its last send
    bool handedAny = false;          // anything at all handed to ENet since its last send

    // Token bucket: false when the client is over its message rate.
    bool TakeToken(Clock::time_point now, double perSecond, double burst);
    // The same for bytes: what one client may make the server send on to a room.
    bool TakeBytes(Clock::time_point now, std::size_t bytes, double perSecond, double burst);
    // The same for matchmaking in a shared lobby, where every request costs a call to Redis.
    bool TakeLobbyToken(Clock::time_point now, double perSecond, double burst);
    // Counts one bad message; true once the client has passed the limit within the window.
    bool AddStrike(Clock::time_point now, int limit, int windowMs);
    // Bad and refused messages are logged one line each, but only the first few of a window.
    bool ShouldLogDrop(Clock::time_point now, int windowMs);

private:
    void RollWindow(Clock::time_point now, int windowMs);

    std::uint32_t id_;
    _ENetPeer* peer_;
    std::uint32_t host_;
    std::string address_;
    Clock::time_point connectedAt_;
    double tokens_ = -1;
    Clock::time_point lastRefill_;
    double byteTokens_ = -1;
    Clock::time_point lastByteRefill_;
    double lobbyTokens_ = -1;
    Clock::time_point lastLobbyRefill_;
    int strikes_ = 0;
    int loggedDrops_ = 0;
    Clock::time_point strikeWindowStart_;
};

}  // namespace net
