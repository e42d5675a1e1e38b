// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ObjectHandler.h"
#include "platform/net/Player.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomCallbacks.h"
#include "platform/net/ServerAddress.h"
#include "platform/net/ViewEndpoint.h"
#include "platform/net/WireCodec.h"

struct _ENetHost;
struct _ENetPeer;

namespace net {

struct RoomClientSettings {
    std::string appId = PLONKWICH_APP_ID;
    std::string version = PLONKWICH_VERSION;
    int sendRate = 20;      // serialisation stream sends per second
    int timeoutMs = 5'000;  // a silent server counts as lost after this
    int connectTimeoutMs = 5'000;
    // The local address to send from (empty: any). On loopback a test or a load tool gives its
    // clients addresses of their own in 127.0.0.0/8, as players on separate machines would have.
    std::string localAddress;

    RoomClientSettings WithLocalAddress(std::string address) const {
        RoomClientSettings s = *this;
        s.localAddress = std::move(address);
        return s;
    }
};

// The game's client of the room service. It owns one ENet host and does nothing on its own:
// the frame loop calls Service() once a frame, which reads the network, delivers every
// notification to the listeners (on the calling thread, so the game's main thread), sends the
// streams that are due and flushes. Operations only queue messages; their outcomes arrive as
// notifications. One client's operations reach the others in the order they were made.
class RoomClient {
public:
    explicit RoomClient(RoomClientSettings settings = {});
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    void AddListener(RoomCallbacks* listener);
    void RemoveListener(RoomCallbacks* listener);
    void SetObjectHandler(ObjectHandler* handler) { objectHandler_ = handler; }

    // ---- connection
    // Starts connecting; success is OnConnectedToMaster, failure OnDisconnected. Asked again while
    // connected, it answers with OnConnectedToMaster once more (leaving the room first if in one).
    void Connect(const ServerAddress& address);
    void Disconnect();
    void Service();
    // Sends what this frame's operations queued without waiting for the next Service(); the frame
    // loop may call it at the end of a frame to save up to a frame of latency.
    void Flush();
    // Streams fall due by this clock (seconds) from the first call on, instead of the wall clock:
    // the game gives its game time every frame, so a run at any frame rate sends as many streams
    // per second of play as a window would.
    void SetStreamClock(double seconds) { streamClock_ = seconds; }
    // Streams what changed of this device's views now, outside the send rate: for views about to
    // be switched off, so their last state goes out before they stop.
    void SendStreamsNow() {
        if (InRoom()) SendStreams();
    }
    bool IsConnected() const;
    // The UDP socket's descriptor (-1 before the first Connect), for a caller that waits on many
    // clients at once and services only those with something to read.
    int NativeSocket() const;
    bool IsConnectedAndReady() const { return state_ == State::OnMaster || state_ == State::InRoom; }
    int RoomsInUse() const { return roomsInUse_; }
    // The server this client is connected (or connecting) to; a join may have moved it to another
    // server of the same lobby.
    const ServerAddress& ServerAddressInUse() const { return address_; }
    // Joins that moved this client to another server of the lobby, since it was made.
    int RedirectsFollowed() const { return redirectsFollowed_; }
    // Bytes this client has put on and taken off the wire since it was made (ENet's own count,
    // headers included), for measurements.
    std::uint64_t BytesSent() const;
    std::uint64_t BytesReceived() const;

    // ---- the local player
    const std::string& NickName() const { return nickName_; }
    void SetNickName(std::string name);
    // Merged into the local player's table; seen by every member of the room it is in or joins.
    void SetLocalPlayerProperties(const PropertyTable& properties);
    PlayerHandle LocalPlayer() const { return localPlayer_; }

    // ---- matchmaking (false when refused at once, e.g. not connected or already in a room)
    bool JoinRandomRoom();
    // Empty name: the server makes a unique one.
    bool CreateRoom(const std::string& name = {}, const RoomOptions& options = {});
    bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options = {2, false, true});
    void LeaveRoom();

    // ---- the room
    bool InRoom() const { return state_ == State::InRoom; }
    const std::string& RoomName() const { return roomName_; }
    const RoomOptions& CurrentRoomOptions() const { return roomOptions_; }
    bool IsRoomOpen() const { return roomOptions_.open; }
    void SetRoomOpen(bool open);  // host only
    const PropertyTable& RoomProperties() const { return roomProperties_; }
    bool SetRoomProperties(const PropertyTable& properties);  // host only
    std::vector<PlayerHandle> PlayerList() const;             // in join order, the local player included
    PlayerHandle FindPlayer(std::int32_t actor) const;
    bool IsMasterClient() const { return InRoom() && masterActor_ == actor_; }
    std::int32_t MasterActor() const { return masterActor_; }

    // ---- calls and events
    // Runs at once here, then on every other member.
    void Rpc(std::uint32_t viewId, const std::string& method, std::int32_t argument);
    // To the other members, reliably, in order with everything else.
    void RaiseEvent(std::uint8_t code, const Value& payload = {});

    // ---- networked objects
    void RegisterView(std::uint32_t viewId, ViewEndpoint* view);
    void UnregisterView(std::uint32_t viewId);
    // Reserves `viewCount` view identities for a new object of this device and announces it.
    // Returns the object id (its first view identity), or 0 if not in a room.
    std::uint32_t Instantiate(const std::string& templateName, Vec3f position, float rotation,
                              std::uint32_t viewCount = 1);
    // Owner or host; the local copy goes at once (through the object handler), the others follow.
    bool Destroy(std::uint32_t objectId);
    bool DestroyAll();  // host only
    const ObjectInfo* FindObject(std::uint32_t objectId) const;
    const std::map<std::uint32_t, ObjectInfo>& Objects() const { return objects_; }
    std::int32_t OwnerOfView(std::uint32_t viewId) const;
    bool IsMine(std::uint32_t viewId) const { return InRoom() && OwnerOfView(viewId) == actor_; }
    std::int32_t ActorNumber() const { return actor_; }

    const RoomClientSettings& settings() const { return settings_; }

private:
    enum class State { Disconnected, Connecting, Greeting, OnMaster, Joining, InRoom, Leaving };
    // The join under way, for the failure to report if a move to another server does not work out.
    enum class JoinKind { Random, Create, Named };
    using Clock = std::chrono::steady_clock;

    // Opens the connection to `address`; false (and the reason) when it cannot even start.
    bool OpenConnection(const ServerAddress& address, std::string* reason);
    // The room of the join under way is on another server: go there and take the place kept.
    void Move(const Redirect& m);
    // A move did not work out: back to the server it came from, then the join's failure.
    void MoveFailed(const std::string& why);
    void NotifyJoinFailed(ErrorCode code, const std::string& message);
    void ConnectionFailed(const std::string& reason);

    // One handler a notice; Dispatch finds it by the message's type, drops a room notice
    // outside a room, and logs a request the server should never have sent.
    void Dispatch(Message& message);
    void Handle(const ConnectedToMaster& m);
    void Handle(const Refused& m);
    void Handle(const Redirect& m);
    void Handle(const JoinRandomFailed& m);
    void Handle(const CreateRoomFailed& m);
    void Handle(const JoinRoomFailed& m);
    void Handle(const OperationRefused& m);
    void Handle(Joined& m);
    void Handle(JoinedPart& m);
    void Handle(const LobbyStats& m);
    void Handle(PlayerEntered& m);
    void Handle(const PlayerLeft& m);
    void Handle(const PlayerPropertiesChanged& m);
    void Handle(const RoomPropertiesChanged& m);
    void Handle(const RoomOpenChanged& m);
    void Handle(const RpcCalled& m);
    void Handle(const EventRaised& m);
    void Handle(const Instantiated& m);
    void Handle(const Destroyed& m);
    void Handle(const DestroyedAll& m);
    void Handle(const StreamsRelayed& m);
    void Handle(const NicknameChanged& m);
    // The room's snapshot is complete (in one Joined, or with its last JoinedPart).
    void EnterRoom(Joined& m);
    void ClearRoom();
    void Lost(const std::string& reason);
    void SendStreams();
    void Send(const Message& message, std::uint8_t channel = RELIABLE_CHANNEL);
    std::shared_ptr<Player> MutablePlayer(std::int32_t actor) const;
    void SetMaster(std::int32_t actor);
    template <class F>
    void Notify(F&& f);

    RoomClientSettings settings_;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    ServerAddress address_;
    State state_ = State::Disconnected;
    JoinKind joinKind_ = JoinKind::Random;
    bool moving_ = false;     // on the way to a reserved place on another server
    bool returning_ = false;  // back from a move that did not work out
    std::string moveToken_;
    ServerAddress moveFrom_;
    int redirectsFollowed_ = 0;
    std::string refusal_;
    Clock::time_point connectStarted_;
    std::vector<RoomCallbacks*> listeners_;
    ObjectHandler* objectHandler_ = nullptr;
    std::vector<std::function<void()>> deferred_;  // local notifications, delivered by Service()

    std::string nickName_;
    std::shared_ptr<Player> localPlayer_;
    int roomsInUse_ = 0;

    std::string roomName_;
    RoomOptions roomOptions_;
    PropertyTable roomProperties_;
    std::vector<std::shared_ptr<Player>> players_;
    std::int32_t actor_ = 0;
    std::int32_t masterActor_ = 0;
    std::map<std::uint32_t, ObjectInfo> objects_;
    std::uint32_t nextViewIndex_ = 1;
    Joined pendingJoin_;  // a snapshot still coming in pieces
    std::uint32_t pendingParts_ = 0;

    std::map<std::uint32_t, ViewEndpoint*> views_;
    std::map<std::uint32_t, std::vector<Value>> lastSent_;  // for the "only when changed" mode
    StreamWriter streamScratch_;
    Clock::time_point nextStreamSend_;
    double streamClock_ = -1;  // < 0: the wall clock decides
    static constexpr int STREAM_CATCH_UP = 3;  // most stream sends per rate's period on the wall clock
    double nextStreamAt_ = 0;
    std::vector<std::uint8_t> encodeBuffer_;
    WireLimits limits_;
};

}  // namespace net
