// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Protocol.h"
#include "platform/net/server/RoomServerLobby.h"
#include "platform/net/server/ServerSettings.h"
#include "platform/net/server/ServerStats.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;
struct _ENetEvent;

namespace net {

class ClientSession;
class ServerRoom;

// The room service on one ENet host. Single-threaded: Service() is called in a loop by whoever
// owns it (the plonkwich-server main loop, or the game's embedded server thread).
// Every notice it relays carries the sender's actor number as the server knows it.
class RoomServer final : private RoomServerLobby::Server {
public:
    explicit RoomServer(ServerSettings settings);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds and listens; false with `error` set if the address cannot be used.
    bool Start(std::string* error = nullptr);
    // The bound port (the chosen one when the settings asked for port 0).
    std::uint16_t port() const { return port_; }
    // Waits up to timeoutMs for traffic, handles everything that arrived, sends what it caused.
    void Service(int timeoutMs);
    // Serves until `stop` becomes true.
    void Run(const std::atomic<bool>& stop);
    // Tells every client goodbye and closes the socket.
    void Stop();

    const ServerStats& stats() const { return stats_; }
    const ServerSettings& settings() const { return settings_; }

    // Where other servers of the lobby send clients to this one (empty without a shared lobby).
    std::string advertisedAddress() const;

    // The largest message this server sends (and ENet's packet limit): a notice carrying a full
    // property table, or one piece of a late joiner's snapshot.
    std::size_t MaxOutgoingBytes() const;

private:
    using Clock = std::chrono::steady_clock;

    // Service() without the closing flush, for a loop whose next call sends first anyway.
    void ServiceBatch(int timeoutMs);
    // ENet shows every datagram here before it reads it: connection requests over their source
    // address's rate are dropped before ENet gives them a peer or walks its peers for them.
    static int Intercept(_ENetHost* host, _ENetEvent* event);
    bool AllowConnectRequest(std::uint32_t address, Clock::time_point now);
    void OnConnect(_ENetPeer* peer);
    void RefuseConnection(_ENetPeer* peer, DisconnectReason reason);
    void OnDisconnect(_ENetPeer* peer);
    void OnReceive(ClientSession& session, const _ENetPacket& packet, std::uint8_t channel);
    void Dispatch(ClientSession& session, Message& message);
    void Housekeeping(Clock::time_point now);
    void FitPeerWindow();

    // One handler a request; Dispatch finds it by the message's type, and a request without one
    // does not build.
    void Handle(ClientSession& s, Hello& m);
    void Handle(ClientSession& s, SetNickname& m);
    void Handle(ClientSession& s, const JoinRandomRoom&);
    void Handle(ClientSession& s, CreateRoom& m);
    void Handle(ClientSession& s, JoinOrCreateRoom& m);
    void Handle(ClientSession& s, const LeaveRoom&);
    void Handle(ClientSession& s, SetPlayerProperties& m);
    void Handle(ClientSession& s, SetRoomProperties& m);
    void Handle(ClientSession& s, const SetRoomOpen& m);
    void Handle(ClientSession& s, Rpc& m);
    void Handle(ClientSession& s, RaiseEvent& m);
    void Handle(ClientSession& s, Instantiate& m);
    void Handle(ClientSession& s, const Destroy& m);
    void Handle(ClientSession& s, const DestroyAll&);
    void Handle(ClientSession& s, Streams& m);

    ServerRoom* CreateRoomNamed(ClientSession& s, const std::string& name, const RoomOptions& options,
                                bool failAsJoin, bool named, const std::string& usedToken = {});
    void JoinRoom(ClientSession& s, ServerRoom& room, bool created, const std::string& usedToken = {});
    void LeaveCurrentRoom(ClientSession& s);
    void RefreshJoinable(ServerRoom& room, const std::string& usedToken = {});

    // Matching within this server only (no shared lobby, or Redis not answering).
    void JoinRandomLocally(ClientSession& s);
    void CreateLocally(ClientSession& s, const std::string& name, const RoomOptions& options);
    void JoinOrCreateLocally(ClientSession& s, const std::string& name, const RoomOptions& options);
    // A client arrives with the place another server of the lobby reserved for it.
    void Handle(ClientSession& s, const JoinReserved& m);
    std::int32_t RoomsInUse() const;

    // What the shared lobby does here (RoomServerLobby::Server).
    ClientSession* FindSession(std::uint32_t id) override;
    ServerRoom* FindRoom(const std::string& folded) override;
    void Tell(ClientSession& s, const Message& message) override { Send(s, message); }
    void JoinHere(ClientSession& s, ServerRoom& room, const std::string& usedToken) override {
        JoinRoom(s, room, false, usedToken);
    }
    void CreateHere(ClientSession& s, const std::string& name, const RoomOptions& options, bool failAsJoin,
                    const std::string& usedToken) override {
        CreateRoomNamed(s, name, options, failAsJoin, true, usedToken);
    }
    void Recheck(ServerRoom& room, const std::string& usedToken) override { RefreshJoinable(room, usedToken); }
    void MatchLocally(ClientSession& s, MessageType asked, const std::string& name,
                      const RoomOptions& options) override;
    void JoinReservedHere(ClientSession& s, const std::string& token, const std::string& folded) override;
    std::string UniqueRoomName();
    bool ValidOptions(const RoomOptions& options) const;
    bool StoredTableFits(const PropertyTable& stored, const PropertyTable& update) const;

    // Drops a bad message: one log line, one strike; a client past the limit is disconnected.
    void Drop(ClientSession& s, const std::string& why);
    // Tells the client no; a refusal as not authorised also counts as a strike.
    void Refuse(ClientSession& s, ErrorCode code, const std::string& why);
    void Strike(ClientSession& s, Clock::time_point now);
    // Ends the connection once what is queued for it has gone.
    void Disconnect(ClientSession& s, const std::string& why, DisconnectReason reason);
    // Ends it at once, dropping whatever was still queued for it; safe while a room's members
    // are being walked (the room is left after the current message, see LeaveDeferred).
    void DisconnectNow(ClientSession& s, const std::string& why, DisconnectReason reason);
    void LeaveDeferred();

    void Send(ClientSession& to, const Message& message, std::uint8_t channel = RELIABLE_CHANNEL);
    // One packet shared by every other member of the sender's room.
    void SendToOthers(ClientSession& from, const Message& message, std::uint8_t channel = RELIABLE_CHANNEL);
    _ENetPacket* MakePacket(const Message& message, std::uint8_t channel);
    // Hands a packet (perhaps shared) to one client: straight to ENet while the client's window
    // has room, else to its backlog, which is bounded; a client past the bound is disconnected.
    void Deliver(ClientSession& to, _ENetPacket* packet, std::uint8_t channel);
    bool FitsWindow(ClientSession& s, std::size_t bytes);
    void StartPass(ClientSession& s) const;
    // Moves backlogs on into the windows that have room again; walks only clients with a backlog.
    void DrainBacklogs();
    // ENet sent everything it could: what is handed from now on is the next send's.
    void Sent() { ++sendPass_; }
    void Flush();
    void SendLobbyStats();

    ServerSettings settings_;
    std::unique_ptr<RoomServerLobby> lobby_;  // only with --redis
    _ENetHost* host_ = nullptr;
    std::uint16_t port_ = 0;
    std::size_t peerSlots_ = 0;  // allocated; host->peerCount is the window ENet walks
    Clock::time_point lastPeerWindowFit_;
    std::uint32_t nextSessionId_ = 1;
    std::uint64_t nextRoomSequence_ = 1;
    std::unordered_map<std::uint32_t, std::unique_ptr<ClientSession>> sessions_;
    std::unordered_map<std::string, std::unique_ptr<ServerRoom>> rooms_;  // by name folded to lower case
    std::map<std::uint64_t, ServerRoom*> randomJoinable_;  // open, visible, not full; oldest first
    std::vector<std::uint8_t> encodeBuffer_;
    std::mt19937_64 random_;
    ServerStats stats_;
    Clock::time_point lastHousekeeping_;
    Clock::time_point lastStatus_;
    Clock::time_point lastLobbyStats_;
    std::int64_t statusMessagesIn_ = 0;
    std::int64_t statusMessagesOut_ = 0;
    std::int32_t lastLobbyRoomCount_ = -1;

    std::uint64_t sendPass_ = 1;
    std::vector<std::uint32_t> backlogged_;      // session ids whose backlog is not empty
    std::vector<std::uint32_t> deferredLeaves_;  // disconnected at once, still in a room
    std::unordered_map<std::uint32_t, std::size_t> clientsPerAddress_;
    struct ConnectBucket {
        double tokens = 0;
        Clock::time_point last;
    };
    // New-connection budgets by source address; bounded, and swept of full ones now and then.
    std::unordered_map<std::uint32_t, ConnectBucket> connectBuckets_;
    ConnectBucket overflowBucket_;  // shared by addresses beyond the table's bound
    Clock::time_point lastBucketSweep_;
    Clock::time_point lastTrim_;
    Clock::time_point lastLobbyRepublish_;
};

}  // namespace net
