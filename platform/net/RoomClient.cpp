// SPDX-License-Identifier: MIT
#include "platform/net/RoomClient.h"

#include <enet/enet.h>

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/net/EnetLibrary.h"

namespace net {
namespace {
using engine::Log;

// Streams are cut into messages well under the server's 4 KiB limit.
constexpr std::size_t kStreamMessageBudget = 3000;

std::size_t EstimatedSize(const StreamEntry& e) {
    std::size_t n = 8;
    for (const auto& v : e.values) n += v.IsString() ? v.AsString()->size() + 5 : 9;
    return n;
}
}  // namespace

RoomClient::RoomClient(RoomClientSettings settings)
    : _settings(std::move(settings)), _localPlayer(std::make_shared<Player>()) {
    _localPlayer->isLocal = true;
}

RoomClient::~RoomClient() {
    if (_peer) enet_peer_disconnect_now(_peer, 0);
    if (_host) {
        enet_host_flush(_host);
        enet_host_destroy(_host);
    }
}

void RoomClient::AddListener(RoomCallbacks* listener) {
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void RoomClient::RemoveListener(RoomCallbacks* listener) {
    std::replace(_listeners.begin(), _listeners.end(), listener, static_cast<RoomCallbacks*>(nullptr));
}

template <class F>
void RoomClient::Notify(F&& f) {
    // Listeners may add or remove listeners while being told; removed ones are nulled, not erased.
    for (std::size_t i = 0; i < _listeners.size(); ++i)
        if (auto* l = _listeners[i]) f(*l);
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), nullptr), _listeners.end());
}

// ---------------------------------------------------------------- connection

void RoomClient::Connect(const ServerAddress& address) {
    switch (_state) {
        case State::OnMaster:
            _deferred.push_back([this] { Notify([](RoomCallbacks& l) { l.OnConnectedToMaster(); }); });
            return;
        case State::InRoom:
        case State::Joining:
            LeaveRoom();
            return;
        case State::Connecting:
        case State::Greeting:
        case State::Leaving:
            return;  // the connected notification is on its way
        case State::Disconnected:
            break;
    }
    _moving = _returning = false;
    std::string reason;
    if (!OpenConnection(address, &reason)) {
        Log::Error("network: " + reason);
        _deferred.push_back([this, reason] { Notify([&](RoomCallbacks& l) { l.OnDisconnected(reason); }); });
    }
}

bool RoomClient::OpenConnection(const ServerAddress& address, std::string* reason) {
    auto fail = [&](std::string why) {
        *reason = std::move(why);
        return false;
    };
    if (!EnetLibrary::Acquire()) return fail("the network could not be started");
    if (!_host) {
        ENetAddress local{};
        local.host = ENET_HOST_ANY;
        if (!_settings.localAddress.empty() && enet_address_set_host_ip(&local, _settings.localAddress.c_str()) != 0)
            return fail("bad local address " + _settings.localAddress);
        _host = enet_host_create(_settings.localAddress.empty() ? nullptr : &local, 1, kChannelCount, 0, 0);
    }
    if (!_host) return fail("the network could not be started");
    ENetAddress a{};
    if (enet_address_set_host(&a, address.host.c_str()) != 0) return fail("unknown server " + address.host);
    a.port = address.port;
    _peer = enet_host_connect(_host, &a, kChannelCount, 0);
    if (!_peer) return fail("could not start connecting to " + address.ToString());
    const auto timeout = static_cast<enet_uint32>(std::max(_settings.timeoutMs, 200));
    enet_peer_timeout(_peer, 0, timeout, timeout);
    _address = address;
    _refusal.clear();
    _state = State::Connecting;
    _connectStarted = Clock::now();
    Log::Info("network: connecting to " + address.ToString());
    return true;
}

void RoomClient::Move(const Redirect& m) {
    const auto to = ServerAddress::Parse(m.address);
    if (_moving || _returning || !to || m.token.empty()) {
        // One move a join: a second would be a server sending the client round in circles.
        Log::Error("network: refused a move to " + m.address);
        _state = State::OnMaster;
        return NotifyJoinFailed(ErrorCode::NoMatchFound, "no room could be joined");
    }
    Log::Info("network: the room is on " + m.address + "; moving there");
    _moveFrom = _address;
    _moveToken = m.token;
    _moving = true;
    if (_peer) enet_peer_disconnect_now(_peer, 0);
    _peer = nullptr;
    std::string reason;
    if (!OpenConnection(*to, &reason)) MoveFailed(reason);
}

void RoomClient::MoveFailed(const std::string& why) {
    Log::Info("network: could not take the place on " + _address.ToString() + ": " + why);
    _moving = false;
    _returning = true;
    if (_peer) enet_peer_disconnect_now(_peer, 0);
    _peer = nullptr;
    std::string reason;
    if (!OpenConnection(_moveFrom, &reason)) {
        _returning = false;
        Lost(reason);
    }
}

void RoomClient::NotifyJoinFailed(ErrorCode code, const std::string& message) {
    switch (_joinKind) {
        case JoinKind::Random:
            Notify([&](RoomCallbacks& l) { l.OnJoinRandomFailed(code, message); });
            break;
        case JoinKind::Create:
            Notify([&](RoomCallbacks& l) { l.OnCreateRoomFailed(code, message); });
            break;
        case JoinKind::Named:
            Notify([&](RoomCallbacks& l) { l.OnJoinRoomFailed(code, message); });
            break;
    }
}

void RoomClient::ConnectionFailed(const std::string& reason) {
    if (_moving) return MoveFailed(reason);
    _returning = false;
    Lost(reason);
}

void RoomClient::Disconnect() {
    if (_state == State::Disconnected) return;
    if (_peer) enet_peer_disconnect_now(_peer, 0);
    if (_host) enet_host_flush(_host);
    _peer = nullptr;
    _moving = _returning = false;
    Lost("disconnected");
}

bool RoomClient::IsConnected() const {
    return _state != State::Disconnected && _state != State::Connecting;
}

std::uint64_t RoomClient::BytesSent() const {
    return _host ? _host->totalSentData : 0;
}

std::uint64_t RoomClient::BytesReceived() const {
    return _host ? _host->totalReceivedData : 0;
}

int RoomClient::NativeSocket() const {
    return _host ? static_cast<int>(_host->socket) : -1;
}

void RoomClient::Lost(const std::string& reason) {
    ClearRoom();
    _state = State::Disconnected;
    _peer = nullptr;
    Log::Info("network: disconnected: " + reason);
    Notify([&](RoomCallbacks& l) { l.OnDisconnected(reason); });
}

void RoomClient::Service() {
    // Local notifications first: they come from operations made before this frame's network news.
    auto deferred = std::move(_deferred);
    _deferred.clear();
    for (auto& d : deferred) d();
    if (!_host) return;
    if (_state == State::Connecting &&
        Clock::now() - _connectStarted > std::chrono::milliseconds(_settings.connectTimeoutMs)) {
        if (_peer) enet_peer_reset(_peer);
        _peer = nullptr;
        ConnectionFailed("could not reach the room service");
        return;
    }
    ENetEvent event;
    // One pass over the socket a frame; the events it queued are taken without touching it again.
    for (int got = enet_host_service(_host, &event, 0); _host && got > 0;
         got = _host ? enet_host_check_events(_host, &event) : 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                _state = State::Greeting;
                Send(Hello{_settings.appId, _settings.version, _nickName});
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                DecodeResult d = WireCodec::Decode({event.packet->data, event.packet->dataLength}, _limits);
                enet_packet_destroy(event.packet);
                if (!d.message) {
                    Log::Info("network: dropped a malformed message from the server: " + d.error);
                    break;
                }
                Handle(*d.message);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // The server says why in the disconnect's data when it refuses or ends a connection.
                const std::string told = DisconnectText(static_cast<DisconnectReason>(event.data));
                std::string reason = !_refusal.empty() ? _refusal
                                     : !told.empty()   ? told
                                     : _state == State::Connecting
                                         ? "could not reach the room service"
                                         : "lost the connection to the room service";
                if (_state != State::Disconnected) ConnectionFailed(reason);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    if (_streamClock >= 0) {
        const double period = 1.0 / std::max(_settings.sendRate, 1);
        // Game time may run many times faster than the clock (an unpaced headless run): the
        // wall clock still bounds the sends to a few times the rate, within the server's limits.
        if (InRoom() && _streamClock >= _nextStreamAt && Clock::now() >= _nextStreamSend) {
            _nextStreamSend = Clock::now() + std::chrono::microseconds(
                                                 1'000'000 / (STREAM_CATCH_UP * std::max(_settings.sendRate, 1)));
            _nextStreamAt += period;
            // A long pause does not make up the sends it skipped.
            if (_nextStreamAt <= _streamClock) _nextStreamAt = _streamClock + period;
            SendStreams();
        }
    } else if (InRoom() && Clock::now() >= _nextStreamSend) {
        _nextStreamSend =
            Clock::now() + std::chrono::microseconds(1'000'000 / std::max(_settings.sendRate, 1));
        SendStreams();
    }
    if (_host) enet_host_flush(_host);
}

void RoomClient::Flush() {
    if (_host) enet_host_flush(_host);
}

void RoomClient::Send(const Message& message, std::uint8_t channel) {
    if (!_peer || _state == State::Disconnected || _state == State::Connecting) return;
    WireCodec::Encode(message, _encodeBuffer);
    const enet_uint32 flags =
        channel == kStreamChannel ? ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT : ENET_PACKET_FLAG_RELIABLE;
    ENetPacket* packet = enet_packet_create(_encodeBuffer.data(), _encodeBuffer.size(), flags);
    if (enet_peer_send(_peer, channel, packet) != 0) enet_packet_destroy(packet);
}

// ---------------------------------------------------------------- local player

void RoomClient::SetNickName(std::string name) {
    _nickName = std::move(name);
    _localPlayer->nickName = _nickName;
    if (IsConnected()) Send(SetNickname{_nickName});
}

void RoomClient::SetLocalPlayerProperties(const PropertyTable& properties) {
    if (properties.empty()) return;
    _localPlayer->customProperties.Merge(properties);
    Send(SetPlayerProperties{InRoom() ? _actor : 0, properties});
    if (InRoom())
        _deferred.push_back([this, properties, me = _localPlayer] {
            Notify([&](RoomCallbacks& l) { l.OnPlayerPropertiesUpdate(me, properties); });
        });
}

// ---------------------------------------------------------------- matchmaking

bool RoomClient::JoinRandomRoom() {
    if (_state != State::OnMaster) return false;
    _state = State::Joining;
    _joinKind = JoinKind::Random;
    Send(net::JoinRandomRoom{});
    return true;
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (_state != State::OnMaster) return false;
    _state = State::Joining;
    _joinKind = JoinKind::Create;
    Send(net::CreateRoom{name, options});
    return true;
}

bool RoomClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    if (_state != State::OnMaster) return false;
    _state = State::Joining;
    _joinKind = JoinKind::Named;
    Send(net::JoinOrCreateRoom{name, options});
    return true;
}

void RoomClient::LeaveRoom() {
    if (_state != State::InRoom && _state != State::Joining) return;
    // The room's objects leave this device at once; whatever the server still relays for the old
    // room is ignored until it confirms with the connected notification.
    ClearRoom();
    _state = State::Leaving;
    _moving = false;
    Send(net::LeaveRoom{});
}

void RoomClient::ClearRoom() {
    auto objects = std::move(_objects);
    _objects.clear();
    if (_objectHandler)
        for (const auto& [id, o] : objects) _objectHandler->OnObjectDestroyed(id);
    _players.clear();
    _roomProperties = {};
    _roomName.clear();
    _roomOptions = {};
    _actor = 0;
    _masterActor = 0;
    _localPlayer->actorNumber = 0;
    _localPlayer->isMasterClient = false;
    _lastSent.clear();
    _pendingJoin = {};
    _pendingParts = 0;
}

// ---------------------------------------------------------------- the room

void RoomClient::SetRoomOpen(bool open) {
    if (!IsMasterClient()) return;
    _roomOptions.open = open;
    Send(net::SetRoomOpen{open});
}

bool RoomClient::SetRoomProperties(const PropertyTable& properties) {
    if (!IsMasterClient() || properties.empty()) return false;
    _roomProperties.Merge(properties);
    Send(net::SetRoomProperties{properties});
    _deferred.push_back(
        [this, properties] { Notify([&](RoomCallbacks& l) { l.OnRoomPropertiesUpdate(properties); }); });
    return true;
}

std::vector<PlayerHandle> RoomClient::PlayerList() const {
    return {_players.begin(), _players.end()};
}

std::shared_ptr<Player> RoomClient::MutablePlayer(std::int32_t actor) const {
    for (const auto& p : _players)
        if (p->actorNumber == actor) return p;
    return nullptr;
}

PlayerHandle RoomClient::FindPlayer(std::int32_t actor) const {
    return MutablePlayer(actor);
}

void RoomClient::SetMaster(std::int32_t actor) {
    _masterActor = actor;
    for (auto& p : _players) p->isMasterClient = p->actorNumber == actor;
}

// ---------------------------------------------------------------- calls, events, objects

void RoomClient::Rpc(std::uint32_t viewId, const std::string& method, std::int32_t argument) {
    if (!InRoom()) return;
    Send(net::Rpc{viewId, method, argument});
    auto it = _views.find(viewId);
    if (it != _views.end())
        it->second->OnRpc(method, argument, _actor);
    else
        Log::Error("network: remote call " + method + " on view " + std::to_string(viewId) +
                   " that is not here");
}

void RoomClient::RaiseEvent(std::uint8_t code, const Value& payload) {
    if (!InRoom()) return;
    Send(net::RaiseEvent{code, payload});
}

void RoomClient::RegisterView(std::uint32_t viewId, ViewEndpoint* view) {
    if (view) _views[viewId] = view;
}

void RoomClient::UnregisterView(std::uint32_t viewId) {
    _views.erase(viewId);
    _lastSent.erase(viewId);
}

std::uint32_t RoomClient::Instantiate(const std::string& templateName, Vec3f position, float rotation,
                                      std::uint32_t viewCount) {
    if (!InRoom() || viewCount == 0) return 0;
    if (_nextViewIndex + viewCount > kViewsPerActor) {
        Log::Error("network: no view identities left in this room");
        return 0;
    }
    ObjectInfo o;
    o.objectId = static_cast<std::uint32_t>(_actor) * kViewsPerActor + _nextViewIndex;
    o.viewCount = viewCount;
    o.owner = _actor;
    o.templateName = templateName;
    o.position = position;
    o.rotation = rotation;
    _nextViewIndex += viewCount;
    _objects.emplace(o.objectId, o);
    Send(net::Instantiate{o});
    return o.objectId;
}

bool RoomClient::Destroy(std::uint32_t objectId) {
    auto it = _objects.find(objectId);
    if (!InRoom() || it == _objects.end()) return false;
    if (it->second.owner != _actor && !IsMasterClient()) return false;
    _objects.erase(it);
    Send(net::Destroy{objectId});
    if (_objectHandler) _objectHandler->OnObjectDestroyed(objectId);
    return true;
}

bool RoomClient::DestroyAll() {
    if (!IsMasterClient()) return false;
    Send(net::DestroyAll{});
    auto objects = std::move(_objects);
    _objects.clear();
    if (_objectHandler)
        for (const auto& [id, o] : objects) _objectHandler->OnObjectDestroyed(id);
    return true;
}

const ObjectInfo* RoomClient::FindObject(std::uint32_t objectId) const {
    auto it = _objects.find(objectId);
    return it == _objects.end() ? nullptr : &it->second;
}

std::int32_t RoomClient::OwnerOfView(std::uint32_t viewId) const {
    if (viewId != 0 && viewId < kViewsPerActor) return _masterActor;  // scene views belong to the host
    auto it = _objects.upper_bound(viewId);
    if (it == _objects.begin()) return 0;
    --it;
    return viewId - it->first < it->second.viewCount ? it->second.owner : 0;
}

void RoomClient::SendStreams() {
    std::vector<StreamEntry> batch;
    std::size_t size = 0;
    auto flush = [&] {
        if (batch.empty()) return;
        Send(Streams{std::move(batch)}, kStreamChannel);
        batch.clear();
        size = 0;
    };
    // One writer for every view: a view that did not change costs no allocation.
    StreamWriter& w = _streamScratch;
    for (auto& [viewId, view] : _views) {
        const SyncMode mode = view->syncMode();
        if (mode == SyncMode::Off || OwnerOfView(viewId) != _actor) continue;
        w.values.clear();
        view->OnSerialize(w);
        if (w.values.empty()) continue;
        if (mode == SyncMode::UnreliableOnChange) {
            auto& last = _lastSent[viewId];
            if (last == w.values) continue;
            last = w.values;
        }
        StreamEntry e{viewId, w.values};
        size += EstimatedSize(e);
        batch.push_back(std::move(e));
        if (size > kStreamMessageBudget) flush();
    }
    flush();
}

// ---------------------------------------------------------------- notices

bool RoomClient::InRoomMessage(const Message& m) const {
    switch (TypeOf(m)) {
        case MessageType::PlayerEntered:
        case MessageType::PlayerLeft:
        case MessageType::PlayerPropertiesChanged:
        case MessageType::RoomPropertiesChanged:
        case MessageType::RoomOpenChanged:
        case MessageType::RpcCalled:
        case MessageType::EventRaised:
        case MessageType::Instantiated:
        case MessageType::Destroyed:
        case MessageType::DestroyedAll:
        case MessageType::StreamsRelayed:
        case MessageType::NicknameChanged:
            return true;
        default:
            return false;
    }
}

void RoomClient::Handle(Message& message) {
    // Relays for a room this device has already left (or not yet joined) are stale.
    if (InRoomMessage(message) && !InRoom()) return;
    std::visit(
        [&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, ConnectedToMaster>) {
                _roomsInUse = m.roomsInUse;
                const bool first = _state == State::Greeting;
                if (_state != State::Greeting && _state != State::Leaving) return;
                _state = State::OnMaster;
                if (first) Log::Info("network: connected to the room service on " + _address.ToString());
                if (first && !_localPlayer->customProperties.empty())
                    Send(SetPlayerProperties{0, _localPlayer->customProperties});
                if (first && _moving) {
                    // The player sees only the search: no new connection is announced.
                    _state = State::Joining;
                    Send(JoinReserved{_moveToken});
                    return;
                }
                if (first && _returning) {
                    _returning = false;
                    return NotifyJoinFailed(ErrorCode::NoMatchFound, "no room could be joined");
                }
                Notify([](RoomCallbacks& l) { l.OnConnectedToMaster(); });
            } else if constexpr (std::is_same_v<T, Refused>) {
                _refusal = m.reason;
                Log::Error("network: the room service refused this client: " + m.reason);
            } else if constexpr (std::is_same_v<T, Redirect>) {
                if (_state == State::Joining) {
                    Move(m);
                } else if (_state == State::InRoom && _players.size() <= 1) {
                    // Alone in a room whose friend code another server's room had first: the
                    // player waits there instead, as if that room had been joined in the first place.
                    ClearRoom();
                    _state = State::Joining;
                    _joinKind = JoinKind::Named;
                    Move(m);
                }
            } else if constexpr (std::is_same_v<T, JoinRandomFailed>) {
                if (_state != State::Joining) return;
                _state = State::OnMaster;
                Notify([&](RoomCallbacks& l) { l.OnJoinRandomFailed(m.code, m.message); });
            } else if constexpr (std::is_same_v<T, CreateRoomFailed>) {
                if (_state != State::Joining) return;
                _state = State::OnMaster;
                Notify([&](RoomCallbacks& l) { l.OnCreateRoomFailed(m.code, m.message); });
            } else if constexpr (std::is_same_v<T, JoinRoomFailed>) {
                if (_state != State::Joining) return;
                _state = State::OnMaster;
                if (_moving) {
                    // The reserved place was gone: the join fails as the one the player asked for.
                    _moving = false;
                    return NotifyJoinFailed(m.code, m.message);
                }
                Notify([&](RoomCallbacks& l) { l.OnJoinRoomFailed(m.code, m.message); });
            } else if constexpr (std::is_same_v<T, Joined>) {
                if (_state != State::Joining) return;
                if (m.partsToFollow == 0) return HandleJoined(m);
                _pendingParts = m.partsToFollow;
                _pendingJoin = std::move(m);
            } else if constexpr (std::is_same_v<T, JoinedPart>) {
                if (_state == State::Joining && _pendingParts > 0) HandleJoinedPart(m);
            } else if constexpr (std::is_same_v<T, PlayerEntered>) {
                if (MutablePlayer(m.player.actor)) return;
                auto p = std::make_shared<Player>();
                p->actorNumber = m.player.actor;
                p->nickName = std::move(m.player.nickname);
                p->customProperties = std::move(m.player.properties);
                p->isMasterClient = p->actorNumber == _masterActor;
                _players.push_back(p);
                _lastSent.clear();  // the newcomer needs the current state of every "on change" view
                Notify([&](RoomCallbacks& l) { l.OnPlayerEnteredRoom(p); });
            } else if constexpr (std::is_same_v<T, PlayerLeft>) {
                HandlePlayerLeft(m);
            } else if constexpr (std::is_same_v<T, PlayerPropertiesChanged>) {
                auto p = MutablePlayer(m.actor);
                if (!p || p->isLocal) return;
                p->customProperties.Merge(m.properties);
                PlayerHandle h = p;
                Notify([&](RoomCallbacks& l) { l.OnPlayerPropertiesUpdate(h, m.properties); });
            } else if constexpr (std::is_same_v<T, RoomPropertiesChanged>) {
                _roomProperties.Merge(m.properties);
                Notify([&](RoomCallbacks& l) { l.OnRoomPropertiesUpdate(m.properties); });
            } else if constexpr (std::is_same_v<T, RoomOpenChanged>) {
                _roomOptions.open = m.open;
            } else if constexpr (std::is_same_v<T, RpcCalled>) {
                auto it = _views.find(m.call.viewId);
                if (it != _views.end())
                    it->second->OnRpc(m.call.method, m.call.argument, m.sender);
                else
                    Log::Info("network: remote call " + m.call.method + " for view " +
                              std::to_string(m.call.viewId) + " that is not here");
            } else if constexpr (std::is_same_v<T, EventRaised>) {
                Notify([&](RoomCallbacks& l) { l.OnEvent(m.event.code, m.event.payload, m.sender); });
            } else if constexpr (std::is_same_v<T, Instantiated>) {
                if (_objects.count(m.object.objectId)) return;
                _objects.emplace(m.object.objectId, m.object);
                if (_objectHandler) _objectHandler->OnRemoteInstantiate(m.object);
            } else if constexpr (std::is_same_v<T, Destroyed>) {
                if (_objects.erase(m.objectId) && _objectHandler)
                    _objectHandler->OnObjectDestroyed(m.objectId);
            } else if constexpr (std::is_same_v<T, DestroyedAll>) {
                auto objects = std::move(_objects);
                _objects.clear();
                if (_objectHandler)
                    for (const auto& [id, o] : objects) _objectHandler->OnObjectDestroyed(id);
            } else if constexpr (std::is_same_v<T, StreamsRelayed>) {
                HandleStreams(m);
            } else if constexpr (std::is_same_v<T, NicknameChanged>) {
                if (auto p = MutablePlayer(m.actor)) p->nickName = m.nickname;
            } else if constexpr (std::is_same_v<T, LobbyStats>) {
                _roomsInUse = m.roomsInUse;
                Notify([&](RoomCallbacks& l) { l.OnRoomCountChanged(m.roomsInUse); });
            } else if constexpr (std::is_same_v<T, OperationRefused>) {
                Log::Error("network: the room service refused an operation: " + m.message);
                Notify([&](RoomCallbacks& l) { l.OnOperationRefused(m.code, m.message); });
            } else {
                Log::Info(std::string("network: unexpected ") + TypeName(TypeOf(message)) +
                          " from the server");
            }
        },
        message);
}

void RoomClient::HandleJoinedPart(JoinedPart& m) {
    auto& players = _pendingJoin.players;
    auto& objects = _pendingJoin.objects;
    players.insert(players.end(), std::make_move_iterator(m.players.begin()), std::make_move_iterator(m.players.end()));
    objects.insert(objects.end(), std::make_move_iterator(m.objects.begin()), std::make_move_iterator(m.objects.end()));
    // A server's pieces add up to no more than a room can hold.
    if (players.size() > static_cast<std::size_t>(kMaxActorNumber) || objects.size() > kViewsPerActor) {
        Log::Error("network: dropped a room snapshot larger than any room");
        _pendingJoin = {};
        _pendingParts = 0;
        _state = State::OnMaster;
        Notify([](RoomCallbacks& l) { l.OnJoinRoomFailed(ErrorCode::InvalidArgument, "bad room snapshot"); });
        return;
    }
    if (--_pendingParts > 0) return;
    Joined joined = std::move(_pendingJoin);
    _pendingJoin = {};
    HandleJoined(joined);
}

void RoomClient::HandleJoined(Joined& m) {
    _state = State::InRoom;
    if (_moving) ++_redirectsFollowed;
    _moving = false;
    _roomName = m.roomName;
    _roomOptions = m.options;
    _roomProperties = std::move(m.roomProperties);
    _actor = m.actor;
    _nextViewIndex = 1;
    _players.clear();
    for (auto& info : m.players) {
        std::shared_ptr<Player> p;
        if (info.actor == _actor) {
            p = _localPlayer;
            p->actorNumber = _actor;
        } else {
            p = std::make_shared<Player>();
            p->actorNumber = info.actor;
            p->nickName = std::move(info.nickname);
            p->customProperties = std::move(info.properties);
        }
        _players.push_back(std::move(p));
    }
    if (!MutablePlayer(_actor)) {
        _localPlayer->actorNumber = _actor;
        _players.push_back(_localPlayer);
    }
    SetMaster(m.masterActor);
    _nextStreamSend = Clock::now();
    Log::Info("network: joined room \"" + _roomName + "\" as actor " + std::to_string(_actor));
    if (m.created) Notify([](RoomCallbacks& l) { l.OnCreatedRoom(); });
    if (!InRoom()) return;  // a listener left at once
    Notify([](RoomCallbacks& l) { l.OnJoinedRoom(); });
    for (auto& o : m.objects) {
        if (!InRoom()) return;
        if (_objects.emplace(o.objectId, o).second && _objectHandler) _objectHandler->OnRemoteInstantiate(o);
    }
}

void RoomClient::HandlePlayerLeft(const PlayerLeft& m) {
    auto it = std::find_if(_players.begin(), _players.end(),
                           [&](const std::shared_ptr<Player>& p) { return p->actorNumber == m.actor; });
    if (it == _players.end() || (*it)->isLocal) return;
    PlayerHandle gone = *it;
    _players.erase(it);
    // A departed player's objects go with it.
    for (auto o = _objects.begin(); o != _objects.end();) {
        if (o->second.owner == m.actor) {
            const auto id = o->first;
            o = _objects.erase(o);
            if (_objectHandler) _objectHandler->OnObjectDestroyed(id);
        } else {
            ++o;
        }
    }
    const bool hostChanged = m.masterActor != _masterActor;
    SetMaster(m.masterActor);
    Notify([&](RoomCallbacks& l) { l.OnPlayerLeftRoom(gone); });
    if (hostChanged && InRoom()) {
        PlayerHandle host = MutablePlayer(_masterActor);
        if (host) Notify([&](RoomCallbacks& l) { l.OnMasterClientSwitched(host); });
    }
}

void RoomClient::HandleStreams(const StreamsRelayed& m) {
    for (const auto& e : m.entries) {
        auto it = _views.find(e.viewId);
        if (it == _views.end() || OwnerOfView(e.viewId) != m.sender) continue;
        StreamReader r(e.values);
        it->second->OnDeserialize(r, m.sender);
    }
}

}  // namespace net
