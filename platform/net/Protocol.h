// SPDX-License-Identifier: MIT
#pragma once

// The room service's messages, as the client and the server exchange them. Each message is one
// ENet packet holding one msgpack array: [type, fields...] (see WireCodec). Requests flow from a
// client to the server; notices flow from the server to clients and always carry the sender the
// server knows (an actor number), never one a client wrote.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/PropertyTable.h"
#include "platform/net/Value.h"

namespace net {

// ENet channels: everything a game orders goes on the reliable channel, in the order it was made;
// object streams go unreliable and sequenced on their own channel so a lost one never holds up the rest.
inline constexpr std::uint8_t RELIABLE_CHANNEL = 0;
inline constexpr std::uint8_t STREAM_CHANNEL = 1;
inline constexpr std::size_t CHANNEL_COUNT = 2;

// A view identity is actor * VIEWS_PER_ACTOR + n; actor 0 is the scene's own views (owned by the host).
inline constexpr std::uint32_t VIEWS_PER_ACTOR = 1u << 20;
inline constexpr int MAX_ACTOR_NUMBER = 4095;

enum class MessageType : std::uint8_t {
    // client -> server
    Hello = 1,
    SetNickname = 2,
    JoinRandomRoom = 3,
    CreateRoom = 4,
    JoinOrCreateRoom = 5,
    LeaveRoom = 6,
    SetPlayerProperties = 7,
    SetRoomProperties = 8,
    SetRoomOpen = 9,
    Rpc = 10,
    RaiseEvent = 11,
    Instantiate = 12,
    Destroy = 13,
    DestroyAll = 14,
    Streams = 15,
    JoinReserved = 16,
    // server -> client
    ConnectedToMaster = 64,
    Refused = 65,
    JoinRandomFailed = 66,
    CreateRoomFailed = 67,
    JoinRoomFailed = 68,
    Joined = 69,
    PlayerEntered = 70,
    PlayerLeft = 71,
    PlayerPropertiesChanged = 72,
    RoomPropertiesChanged = 73,
    RoomOpenChanged = 74,
    RpcCalled = 75,
    EventRaised = 76,
    Instantiated = 77,
    Destroyed = 78,
    DestroyedAll = 79,
    StreamsRelayed = 80,
    NicknameChanged = 81,
    LobbyStats = 82,
    OperationRefused = 83,
    JoinedPart = 84,
    Redirect = 85,
};

// Why the server ended a connection. It travels as the data of ENet's disconnect, which reaches a
// client even when nothing else queued for it will (a refused newcomer, a client far behind).
enum class DisconnectReason : std::uint32_t {
    None = 0,
    Refused = 1,  // the reason came first in a Refused message
    Abuse = 2,
    Shutdown = 3,
    NoHello = 4,
    ServerFull = 5,
    TooManyFromAddress = 6,
    IdleInLobby = 7,
    TooFarBehind = 8,
};

// What a player is told for a reason; empty for None and Refused (the client has better words).
const char* DisconnectText(DisconnectReason reason);

// Failure and refusal codes, shown in logs and handed to the game's failure notifications.
enum class ErrorCode : std::int32_t {
    None = 0,
    NoMatchFound = 1,
    RoomFull = 2,
    RoomClosed = 3,
    RoomExists = 4,
    AlreadyInRoom = 5,
    NotInRoom = 6,
    NotAuthorised = 7,
    InvalidArgument = 8,
    ServerFull = 9,
    RateLimited = 10,
};

struct Vec3f {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3f&) const = default;
};

struct RoomOptions {
    std::int32_t maxPlayers = 2;
    bool visible = true;
    bool open = true;
    bool operator==(const RoomOptions&) const = default;
};

struct PlayerInfo {
    std::int32_t actor = 0;
    std::string nickname;
    PropertyTable properties;
    bool operator==(const PlayerInfo&) const = default;
};

struct ObjectInfo {
    std::uint32_t objectId = 0;  // first view identity of the object; its views follow in order
    std::uint32_t viewCount = 1;
    std::int32_t owner = 0;
    std::string templateName;
    Vec3f position;
    float rotation = 0;  // degrees about z
    bool operator==(const ObjectInfo&) const = default;
};

struct StreamEntry {
    std::uint32_t viewId = 0;
    std::vector<Value> values;
    bool operator==(const StreamEntry&) const = default;
};

// ---- the table of messages
//
// Each message type carries its tag (wire type, name, flow) and lists its fields once, in wire
// order, as calls on `io`; the codec writes, reads and counts them from that one list, and the
// server's and the client's dispatch find their handler by the type. A new message is an enum
// value above, a struct here with its tag and fields, an entry in `Messages` below, and one
// handler on the side that receives it (the build refuses a request the server does not handle).
//
// Field calls: io.Name(s, what) for a name (bounded by WireLimits::maxNameLength), io.Text(s, what)
// for a text of TEXT_BYTES at most, io(x, what) for a number, a flag, an error code or a list of
// players or objects (`what` words the decoder's complaint), and io(x) for a property table, a
// value, room options, a player, an object or stream entries, which word their own.

// Which way a message goes. A room notice is relayed within a room: one that arrives for a room the
// client has left (or not yet joined) is stale.
enum class Flow : std::uint8_t { Request, Notice, RoomNotice };

struct MessageTag {
    MessageType type;
    const char* name;
    Flow flow;
};

// Refusals, failures and their reasons.
inline constexpr std::size_t TEXT_BYTES = 1024;

// ---- requests (client -> server)
struct Hello {
    static constexpr MessageTag TAG{MessageType::Hello, "Hello", Flow::Request};
    std::string appId, version, nickname;
    static void Fields(auto& io, auto& m) {
        io.Name(m.appId, "app id"), io.Name(m.version, "version"), io.Name(m.nickname, "nickname");
    }
    bool operator==(const Hello&) const = default;
};
struct SetNickname {
    static constexpr MessageTag TAG{MessageType::SetNickname, "SetNickname", Flow::Request};
    std::string nickname;
    static void Fields(auto& io, auto& m) { io.Name(m.nickname, "nickname"); }
    bool operator==(const SetNickname&) const = default;
};
struct JoinRandomRoom {
    static constexpr MessageTag TAG{MessageType::JoinRandomRoom, "JoinRandomRoom", Flow::Request};
    static void Fields(auto&, auto&) {}
    bool operator==(const JoinRandomRoom&) const = default;
};
struct CreateRoom {
    static constexpr MessageTag TAG{MessageType::CreateRoom, "CreateRoom", Flow::Request};
    std::string name;  // empty: the server makes a unique one
    RoomOptions options;
    static void Fields(auto& io, auto& m) { io.Name(m.name, "room name"), io(m.options); }
    bool operator==(const CreateRoom&) const = default;
};
struct JoinOrCreateRoom {
    static constexpr MessageTag TAG{MessageType::JoinOrCreateRoom, "JoinOrCreateRoom", Flow::Request};
    std::string name;
    RoomOptions options;
    static void Fields(auto& io, auto& m) { io.Name(m.name, "room name"), io(m.options); }
    bool operator==(const JoinOrCreateRoom&) const = default;
};
struct LeaveRoom {
    static constexpr MessageTag TAG{MessageType::LeaveRoom, "LeaveRoom", Flow::Request};
    static void Fields(auto&, auto&) {}
    bool operator==(const LeaveRoom&) const = default;
};
struct SetPlayerProperties {
    static constexpr MessageTag TAG{MessageType::SetPlayerProperties, "SetPlayerProperties", Flow::Request};
    std::int32_t actor = 0;  // whose properties; the server accepts only the sender's own
    PropertyTable properties;
    static void Fields(auto& io, auto& m) { io(m.actor, "actor"), io(m.properties); }
    bool operator==(const SetPlayerProperties&) const = default;
};
struct SetRoomProperties {
    static constexpr MessageTag TAG{MessageType::SetRoomProperties, "SetRoomProperties", Flow::Request};
    PropertyTable properties;
    static void Fields(auto& io, auto& m) { io(m.properties); }
    bool operator==(const SetRoomProperties&) const = default;
};
struct SetRoomOpen {
    static constexpr MessageTag TAG{MessageType::SetRoomOpen, "SetRoomOpen", Flow::Request};
    bool open = true;
    static void Fields(auto& io, auto& m) { io(m.open, "open"); }
    bool operator==(const SetRoomOpen&) const = default;
};
struct Rpc {
    static constexpr MessageTag TAG{MessageType::Rpc, "Rpc", Flow::Request};
    std::uint32_t viewId = 0;
    std::string method;
    std::int32_t argument = 0;
    static void Fields(auto& io, auto& m) {
        io(m.viewId, "view id"), io.Name(m.method, "method"), io(m.argument, "argument");
    }
    bool operator==(const Rpc&) const = default;
};
struct RaiseEvent {
    static constexpr MessageTag TAG{MessageType::RaiseEvent, "RaiseEvent", Flow::Request};
    std::uint8_t code = 0;
    Value payload;
    static void Fields(auto& io, auto& m) { io(m.code, "event code"), io(m.payload); }
    bool operator==(const RaiseEvent&) const = default;
};
struct Instantiate {
    static constexpr MessageTag TAG{MessageType::Instantiate, "Instantiate", Flow::Request};
    ObjectInfo object;  // owner is ignored: the server sets it to the sender
    static void Fields(auto& io, auto& m) { io(m.object); }
    bool operator==(const Instantiate&) const = default;
};
struct Destroy {
    static constexpr MessageTag TAG{MessageType::Destroy, "Destroy", Flow::Request};
    std::uint32_t objectId = 0;
    static void Fields(auto& io, auto& m) { io(m.objectId, "object id"); }
    bool operator==(const Destroy&) const = default;
};
struct DestroyAll {
    static constexpr MessageTag TAG{MessageType::DestroyAll, "DestroyAll", Flow::Request};
    static void Fields(auto&, auto&) {}
    bool operator==(const DestroyAll&) const = default;
};
struct Streams {
    static constexpr MessageTag TAG{MessageType::Streams, "Streams", Flow::Request};
    std::vector<StreamEntry> entries;
    static void Fields(auto& io, auto& m) { io(m.entries); }
    bool operator==(const Streams&) const = default;
};
// Takes the place another server of the same lobby reserved for this client (see Redirect).
struct JoinReserved {
    static constexpr MessageTag TAG{MessageType::JoinReserved, "JoinReserved", Flow::Request};
    std::string token;
    static void Fields(auto& io, auto& m) { io.Name(m.token, "token"); }
    bool operator==(const JoinReserved&) const = default;
};

// ---- notices (server -> client)
struct ConnectedToMaster {
    static constexpr MessageTag TAG{MessageType::ConnectedToMaster, "ConnectedToMaster", Flow::Notice};
    std::int32_t roomsInUse = 0;
    static void Fields(auto& io, auto& m) { io(m.roomsInUse, "rooms"); }
    bool operator==(const ConnectedToMaster&) const = default;
};
struct Refused {
    static constexpr MessageTag TAG{MessageType::Refused, "Refused", Flow::Notice};
    std::string reason;
    static void Fields(auto& io, auto& m) { io.Text(m.reason, "reason"); }
    bool operator==(const Refused&) const = default;
};
struct OperationFailed {  // JoinRandomFailed, CreateRoomFailed, JoinRoomFailed, OperationRefused
    ErrorCode code = ErrorCode::None;
    std::string message;
    static void Fields(auto& io, auto& m) { io(m.code, "code"), io.Text(m.message, "message"); }
    bool operator==(const OperationFailed&) const = default;
};
struct JoinRandomFailed : OperationFailed {
    static constexpr MessageTag TAG{MessageType::JoinRandomFailed, "JoinRandomFailed", Flow::Notice};
};
struct CreateRoomFailed : OperationFailed {
    static constexpr MessageTag TAG{MessageType::CreateRoomFailed, "CreateRoomFailed", Flow::Notice};
};
struct JoinRoomFailed : OperationFailed {
    static constexpr MessageTag TAG{MessageType::JoinRoomFailed, "JoinRoomFailed", Flow::Notice};
};
struct OperationRefused : OperationFailed {
    static constexpr MessageTag TAG{MessageType::OperationRefused, "OperationRefused", Flow::Notice};
};
struct Joined {
    static constexpr MessageTag TAG{MessageType::Joined, "Joined", Flow::Notice};
    std::string roomName;
    bool created = false;
    std::int32_t actor = 0;        // the receiver's own actor number
    std::int32_t masterActor = 0;  // the host
    RoomOptions options;
    PropertyTable roomProperties;
    std::vector<PlayerInfo> players;  // every member, the receiver included
    std::vector<ObjectInfo> objects;  // networked objects already in the room
    // A large room's snapshot goes in bounded pieces: this many JoinedPart messages follow at once,
    // each with more players and objects; the room is entered once the last has arrived.
    std::uint32_t partsToFollow = 0;
    static void Fields(auto& io, auto& m) {
        io.Name(m.roomName, "room name"), io(m.created, "created"), io(m.actor, "actor"),
            io(m.masterActor, "master"), io(m.options), io(m.roomProperties), io(m.players, "players"),
            io(m.objects, "objects"), io(m.partsToFollow, "parts to follow");
    }
    bool operator==(const Joined&) const = default;
};
struct JoinedPart {
    static constexpr MessageTag TAG{MessageType::JoinedPart, "JoinedPart", Flow::Notice};
    std::vector<PlayerInfo> players;
    std::vector<ObjectInfo> objects;
    static void Fields(auto& io, auto& m) { io(m.players, "players"), io(m.objects, "objects"); }
    bool operator==(const JoinedPart&) const = default;
};
struct PlayerEntered {
    static constexpr MessageTag TAG{MessageType::PlayerEntered, "PlayerEntered", Flow::RoomNotice};
    PlayerInfo player;
    static void Fields(auto& io, auto& m) { io(m.player); }
    bool operator==(const PlayerEntered&) const = default;
};
struct PlayerLeft {
    static constexpr MessageTag TAG{MessageType::PlayerLeft, "PlayerLeft", Flow::RoomNotice};
    std::int32_t actor = 0;
    std::int32_t masterActor = 0;  // the host after the departure
    static void Fields(auto& io, auto& m) { io(m.actor, "actor"), io(m.masterActor, "master"); }
    bool operator==(const PlayerLeft&) const = default;
};
struct PlayerPropertiesChanged {
    static constexpr MessageTag TAG{MessageType::PlayerPropertiesChanged, "PlayerPropertiesChanged",
                                     Flow::RoomNotice};
    std::int32_t actor = 0;
    PropertyTable properties;
    static void Fields(auto& io, auto& m) { io(m.actor, "actor"), io(m.properties); }
    bool operator==(const PlayerPropertiesChanged&) const = default;
};
struct RoomPropertiesChanged {
    static constexpr MessageTag TAG{MessageType::RoomPropertiesChanged, "RoomPropertiesChanged",
                                     Flow::RoomNotice};
    std::int32_t sender = 0;
    PropertyTable properties;
    static void Fields(auto& io, auto& m) { io(m.sender, "sender"), io(m.properties); }
    bool operator==(const RoomPropertiesChanged&) const = default;
};
struct RoomOpenChanged {
    static constexpr MessageTag TAG{MessageType::RoomOpenChanged, "RoomOpenChanged", Flow::RoomNotice};
    std::int32_t sender = 0;
    bool open = true;
    static void Fields(auto& io, auto& m) { io(m.sender, "sender"), io(m.open, "open"); }
    bool operator==(const RoomOpenChanged&) const = default;
};
struct RpcCalled {
    static constexpr MessageTag TAG{MessageType::RpcCalled, "RpcCalled", Flow::RoomNotice};
    std::int32_t sender = 0;
    Rpc call;
    static void Fields(auto& io, auto& m) { io(m.sender, "sender"), Rpc::Fields(io, m.call); }
    bool operator==(const RpcCalled&) const = default;
};
struct EventRaised {
    static constexpr MessageTag TAG{MessageType::EventRaised, "EventRaised", Flow::RoomNotice};
    std::int32_t sender = 0;
    RaiseEvent event;
    static void Fields(auto& io, auto& m) { io(m.sender, "sender"), RaiseEvent::Fields(io, m.event); }
    bool operator==(const EventRaised&) const = default;
};
struct Instantiated {
    static constexpr MessageTag TAG{MessageType::Instantiated, "Instantiated", Flow::RoomNotice};
    ObjectInfo object;  // owner is the sender
    static void Fields(auto& io, auto& m) { io(m.object); }
    bool operator==(const Instantiated&) const = default;
};
struct Destroyed {
    static constexpr MessageTag TAG{MessageType::Destroyed, "Destroyed", Flow::RoomNotice};
    std::int32_t sender = 0;
    std::uint32_t objectId = 0;
    static void Fields(auto& io, auto& m) { io(m.sender, "sender"), io(m.objectId, "object id"); }
    bool operator==(const Destroyed&) const = default;
};
struct DestroyedAll {
    static constexpr MessageTag TAG{MessageType::DestroyedAll, "DestroyedAll", Flow::RoomNotice};
    std::int32_t sender = 0;
    static void Fields(auto& io, auto& m) { io(m.sender, "sender"); }
    bool operator==(const DestroyedAll&) const = default;
};
struct StreamsRelayed {
    static constexpr MessageTag TAG{MessageType::StreamsRelayed, "StreamsRelayed", Flow::RoomNotice};
    std::int32_t sender = 0;
    std::vector<StreamEntry> entries;
    static void Fields(auto& io, auto& m) { io(m.sender, "sender"), io(m.entries); }
    bool operator==(const StreamsRelayed&) const = default;
};
struct NicknameChanged {
    static constexpr MessageTag TAG{MessageType::NicknameChanged, "NicknameChanged", Flow::RoomNotice};
    std::int32_t actor = 0;
    std::string nickname;
    static void Fields(auto& io, auto& m) { io(m.actor, "actor"), io.Name(m.nickname, "nickname"); }
    bool operator==(const NicknameChanged&) const = default;
};
struct LobbyStats {
    static constexpr MessageTag TAG{MessageType::LobbyStats, "LobbyStats", Flow::Notice};
    std::int32_t roomsInUse = 0;
    static void Fields(auto& io, auto& m) { io(m.roomsInUse, "rooms"); }
    bool operator==(const LobbyStats&) const = default;
};
// The answer to a join whose room lives on another server of the lobby: connect to `address`
// (HOST:PORT) and send JoinReserved with `token` within a few seconds.
struct Redirect {
    static constexpr MessageTag TAG{MessageType::Redirect, "Redirect", Flow::Notice};
    std::string address;
    std::string token;
    static void Fields(auto& io, auto& m) { io.Name(m.address, "address"), io.Name(m.token, "token"); }
    bool operator==(const Redirect&) const = default;
};

template <class... T>
struct MessageList {
    using Variant = std::variant<T...>;
    static constexpr std::array<MessageTag, sizeof...(T)> TAGS{T::TAG...};
};

// Every message of the protocol. The order is the variant's, not the wire's: tags travel.
using Messages =
    MessageList<Hello, SetNickname, JoinRandomRoom, CreateRoom, JoinOrCreateRoom, LeaveRoom,
                SetPlayerProperties, SetRoomProperties, SetRoomOpen, Rpc, RaiseEvent, Instantiate, Destroy,
                DestroyAll, Streams, ConnectedToMaster, Refused, JoinRandomFailed, CreateRoomFailed,
                JoinRoomFailed, Joined, PlayerEntered, PlayerLeft, PlayerPropertiesChanged,
                RoomPropertiesChanged, RoomOpenChanged, RpcCalled, EventRaised, Instantiated, Destroyed,
                DestroyedAll, StreamsRelayed, NicknameChanged, LobbyStats, OperationRefused, JoinedPart,
                JoinReserved, Redirect>;
using Message = Messages::Variant;

// A tag is one message's; requests keep below ConnectedToMaster, notices from it on.
constexpr bool TagsAreSound() {
    const auto& tags = Messages::TAGS;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const bool request = tags[i].type < MessageType::ConnectedToMaster;
        if (request != (tags[i].flow == Flow::Request)) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (tags[j].type == tags[i].type) return false;
    }
    return true;
}
static_assert(TagsAreSound());

inline const MessageTag& TagOf(const Message& message) {
    return Messages::TAGS[message.index()];
}
inline MessageType TypeOf(const Message& message) {
    return TagOf(message).type;
}
// "unknown" for a type no message has.
const char* TypeName(MessageType type);

}  // namespace net
