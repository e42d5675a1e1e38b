// SPDX-License-Identifier: MIT
#include "platform/net/server/RoomServer.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/engine/Log.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/WireCodec.h"
#include "platform/net/server/ClientSession.h"
#include "platform/net/server/ServerRoom.h"

namespace net {
namespace {

using engine::Log;

std::string Who(const ClientSession& s) {
    return "client " + std::to_string(s.id()) + " (" + s.address() + ")";
}

enet_uint32 Code(DisconnectReason reason) {
    return static_cast<enet_uint32>(reason);
}

constexpr auto PEER_WINDOW_FIT_INTERVAL = std::chrono::milliseconds(1);
// ENet slots beyond --max-clients, so a newcomer to a full server is told so instead of being
// ignored; and peers per address beyond the limit, for the same to a crowded address.
constexpr std::size_t REFUSAL_SLOTS = 64;
constexpr std::size_t REFUSALS_PER_ADDRESS = 8;
// A refused peer that never acknowledges its refusal gives its slot back after this.
constexpr enet_uint32 REFUSAL_TIMEOUT_MS = 2000;
constexpr std::size_t MAX_TRACKED_ADDRESSES = 1 << 16;
constexpr auto BUCKET_SWEEP_INTERVAL = std::chrono::seconds(10);
constexpr auto TRIM_INTERVAL = std::chrono::seconds(5);

// The server whose host is being serviced on this thread, for ENet's intercept callback (which
// is given the host only).
thread_local RoomServer* tServicing = nullptr;

struct Servicing {
    explicit Servicing(RoomServer* s) : previous(tServicing) { tServicing = s; }
    ~Servicing() { tServicing = previous; }
    RoomServer* previous;
};

}  // namespace

RoomServer::RoomServer(ServerSettings settings)
    : settings_(std::move(settings)), random_(std::random_device{}()) {}

RoomServer::~RoomServer() {
    Stop();
}

bool RoomServer::Start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (host_) return true;
    if (!EnetLibrary::Acquire()) return fail("ENet could not be initialised");
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings_.bindAddress.c_str()) != 0 &&
        enet_address_set_host(&address, settings_.bindAddress.c_str()) != 0)
        return fail("cannot resolve bind address " + settings_.bindAddress);
    address.port = settings_.port;
    const std::size_t peers =
        std::clamp<std::size_t>(settings_.maxClients + REFUSAL_SLOTS, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    host_ = enet_host_create(&address, peers, CHANNEL_COUNT, 0, 0);
    if (!host_)
        return fail("cannot listen on " + settings_.bindAddress + ":" + std::to_string(settings_.port) +
                    " (address in use or not available)");
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port_ = bound.port;
    peerSlots_ = host_->peerCount;
    FitPeerWindow();
    // Nothing a client sends is larger than a message, and nothing the server sends larger than
    // its largest notice: ENet's 32 MiB defaults let a client make it hold that much for a message
    // it never finishes.
    host_->maximumPacketSize = MaxOutgoingBytes();
    host_->maximumWaitingData = settings_.maxWaitingBytes;
    host_->duplicatePeers = settings_.maxClientsPerAddress + REFUSALS_PER_ADDRESS;
    host_->intercept = &RoomServer::Intercept;
    // Larger socket buffers keep bursts from thousands of clients from overflowing the kernel queue.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 8 * 1024 * 1024);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 8 * 1024 * 1024);
    const auto now = Clock::now();
    lastHousekeeping_ = lastStatus_ = lastLobbyStats_ = lastBucketSweep_ = lastTrim_ = now;
    overflowBucket_ = {settings_.connectBurst, now};
    if (settings_.redis) {
        RoomServerLobby::Server& self = *this;
        lobby_ = std::make_unique<RoomServerLobby>(self, settings_, stats_);
        if (!lobby_->Start(port_, error)) {
            lobby_.reset();
            enet_host_destroy(host_);
            host_ = nullptr;
            return false;
        }
    }
    Log::Info("server: listening on " + settings_.bindAddress + ":" + std::to_string(port_) + " for " +
              settings_.appId + " " + settings_.version);
    return true;
}

void RoomServer::Run(const std::atomic<bool>& stop) {
    // The next enet_host_service sends what a batch queued before it reads or waits, so back to
    // back batches need no flush of their own: that saves one walk over the peers per batch.
    // A search waiting for the shared lobby is looked at every millisecond, not every 50.
    while (!stop.load(std::memory_order_relaxed)) ServiceBatch(lobby_ && lobby_->waiting() ? 1 : 50);
    if (host_) Flush();
}

void RoomServer::Flush() {
    enet_host_flush(host_);
    Sent();
}

std::size_t RoomServer::MaxOutgoingBytes() const {
    return std::max<std::size_t>(settings_.wire.maxMessageBytes, 4096) + settings_.maxStoredPropertyBytes + 4096;
}

void RoomServer::Stop() {
    if (!host_) return;
    Servicing servicing(this);
    for (auto& [id, s] : sessions_) {
        s->backlog.Clear();
        enet_peer_disconnect(s->peer(), Code(DisconnectReason::Shutdown));
    }
    enet_host_flush(host_);
    // Give the goodbyes a moment to be acknowledged; the clients time out anyway if they are not.
    ENetEvent event;
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    while (!sessions_.empty() && Clock::now() < until) {
        if (enet_host_service(host_, &event, 10) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) OnDisconnect(event.peer);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    sessions_.clear();
    rooms_.clear();
    randomJoinable_.clear();
    backlogged_.clear();
    deferredLeaves_.clear();
    clientsPerAddress_.clear();
    stats_.queuedBytes = 0;
    if (lobby_) lobby_->Leave();
    host_->peerCount = peerSlots_;  // ENet resets every slot it allocated
    enet_host_destroy(host_);
    host_ = nullptr;
    Log::Info("server: stopped");
}

void RoomServer::Service(int timeoutMs) {
    if (!host_) return;
    ServiceBatch(timeoutMs);
    Flush();
}

void RoomServer::ServiceBatch(int timeoutMs) {
    if (!host_) return;
    // Every enet_host_service call walks all of the host's peer slots at least twice (it sends
    // before and after reading the socket) and twice more when it had to wait, so it is called
    // once per batch: it reads everything waiting (up to 256 datagrams), and the rest of that
    // batch's events come out of enet_host_check_events without touching a peer.
    Servicing servicing(this);
    ENetEvent event;
    int got = enet_host_service(host_, &event, static_cast<enet_uint32>(std::max(timeoutMs, 0)));
    Sent();
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                OnConnect(event.peer);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                OnDisconnect(event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (auto* s = static_cast<ClientSession*>(event.peer->data))
                    OnReceive(*s, *event.packet, event.channelID);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        if (!deferredLeaves_.empty()) LeaveDeferred();
        got = enet_host_check_events(host_, &event);
    }
    if (!backlogged_.empty()) DrainBacklogs();
    // After any connection comes or goes, ENet's once-a-second bandwidth throttle queues a
    // bandwidth-limit command to every connected peer: with thousands of clients and rooms coming
    // and going, a burst of thousands of datagrams (and as many acknowledgements) every second,
    // which held every relay up by 10 ms or more. This host sets no bandwidth limits, so those
    // commands would only repeat the "unlimited" each client already has from its handshake.
    if (host_->incomingBandwidth == 0 && host_->outgoingBandwidth == 0) host_->recalculateBandwidthLimits = 0;
    const auto now = Clock::now();
    if (now - lastPeerWindowFit_ >= PEER_WINDOW_FIT_INTERVAL) {
        lastPeerWindowFit_ = now;
        FitPeerWindow();
    }
    if (lobby_) lobby_->Housekeeping(now);
    if (now - lastHousekeeping_ >= std::chrono::milliseconds(250)) Housekeeping(now);
}

void RoomServer::FitPeerWindow() {
    // ENet walks host->peerCount slots two or three times per service call, in use or not, and
    // with thousands of slots that walk is most of a lightly loaded server's relay latency. A new
    // connection always takes the lowest free slot, so the slots in use are the low ones: the walk
    // is cut to the highest slot in use plus a margin of free ones, refitted every millisecond.
    // Every slot above the window is disconnected, so nothing ENet does there is skipped; a burst
    // of requests larger than the margin between two fits finds no slot, is ignored by ENet, and
    // gets in with the client's retry.
    std::size_t used = host_->peerCount;
    while (used > 0 && host_->peers[used - 1].state == ENET_PEER_STATE_DISCONNECTED) --used;
    host_->peerCount = std::min(peerSlots_, used + std::max<std::size_t>(settings_.sparePeerSlots, 1));
}

void RoomServer::Housekeeping(Clock::time_point now) {
    lastHousekeeping_ = now;
    const auto lobbyTimeout = std::chrono::milliseconds(settings_.lobbyTimeoutMs);
    std::int64_t waiting = 0;
    for (auto& [id, s] : sessions_) {
        waiting += static_cast<std::int64_t>(s->peer()->totalWaitingData);
        if (s->closing) continue;
        if (!s->greeted && now - s->connectedAt() > std::chrono::milliseconds(settings_.helloTimeoutMs))
            Disconnect(*s, "no hello within " + std::to_string(settings_.helloTimeoutMs) + " ms",
                       DisconnectReason::NoHello);
        else if (s->greeted && !s->room && settings_.lobbyTimeoutMs > 0 && now - s->lobbySince > lobbyTimeout) {
            ++stats_.disconnectedIdle;
            DisconnectNow(*s, "in the lobby for " + std::to_string(settings_.lobbyTimeoutMs / 1000) + " s",
                          DisconnectReason::IdleInLobby);
        }
    }
    stats_.waitingBytes = waiting;
#if defined(__GLIBC__)
    // What a burst of clients or of backlogs took is given back to the system, not kept in the
    // allocator's free lists: the server's footprint follows its load down as well as up.
    if (now - lastTrim_ >= TRIM_INTERVAL) {
        lastTrim_ = now;
        malloc_trim(0);
    }
#endif
    if (!deferredLeaves_.empty()) LeaveDeferred();
    if (now - lastBucketSweep_ >= BUCKET_SWEEP_INTERVAL) {
        lastBucketSweep_ = now;
        // A bucket that has filled up again is what a new address would get: forget it.
        const double burst = settings_.connectBurst, rate = settings_.connectsPerSecond;
        for (auto it = connectBuckets_.begin(); it != connectBuckets_.end();) {
            const double idle = std::chrono::duration<double>(now - it->second.last).count();
            if (it->second.tokens + idle * rate >= burst)
                it = connectBuckets_.erase(it);
            else
                ++it;
        }
    }
    if (settings_.lobbyStatsIntervalMs > 0 &&
        now - lastLobbyStats_ >= std::chrono::milliseconds(settings_.lobbyStatsIntervalMs)) {
        lastLobbyStats_ = now;
        SendLobbyStats();
    }
    if (settings_.statusIntervalMs > 0 &&
        now - lastStatus_ >= std::chrono::milliseconds(settings_.statusIntervalMs)) {
        const double seconds = std::chrono::duration<double>(now - lastStatus_).count();
        lastStatus_ = now;
        const auto in = stats_.messagesIn.load(), out = stats_.messagesOut.load();
        char line[256];
        std::snprintf(
            line, sizeof line,
            "status: %lld rooms, %lld players in rooms, %lld clients, %.0f msg/s in, %.0f msg/s out, "
            "%lld dropped, %lld refused, %lld connections refused, %lld connection requests dropped, "
            "%lld disconnected behind, %lld idle, %lld KiB queued",
            static_cast<long long>(stats_.rooms.load()), static_cast<long long>(stats_.playersInRooms.load()),
            static_cast<long long>(stats_.clients.load()), (in - statusMessagesIn_) / seconds,
            (out - statusMessagesOut_) / seconds, static_cast<long long>(stats_.dropped.load()),
            static_cast<long long>(stats_.refused.load()),
            static_cast<long long>(stats_.refusedConnections.load()),
            static_cast<long long>(stats_.droppedConnectRequests.load()),
            static_cast<long long>(stats_.disconnectedBehind.load()),
            static_cast<long long>(stats_.disconnectedIdle.load()),
            static_cast<long long>(stats_.queuedBytes.load() / 1024));
        statusMessagesIn_ = in;
        statusMessagesOut_ = out;
        Log::Info(line);
    }
    if (!backlogged_.empty()) DrainBacklogs();
    Flush();
}

void RoomServer::SendLobbyStats() {
    const auto rooms = RoomsInUse();
    if (rooms == lastLobbyRoomCount_) return;
    lastLobbyRoomCount_ = rooms;
    _ENetPacket* packet = MakePacket(LobbyStats{rooms}, RELIABLE_CHANNEL);
    ++packet->referenceCount;
    for (auto& [id, s] : sessions_)
        if (s->greeted && !s->closing && !s->room) Deliver(*s, packet, RELIABLE_CHANNEL);
    if (--packet->referenceCount == 0) enet_packet_destroy(packet);
}

// ---------------------------------------------------------------- connections

int RoomServer::Intercept(ENetHost* host, ENetEvent*) {
    RoomServer* server = tServicing;
    if (!server || host != server->host_ || host->receivedDataLength < sizeof(enet_uint16)) return 0;
    enet_uint16 word;
    std::memcpy(&word, host->receivedData, sizeof word);
    const enet_uint16 peerId =
        ENET_NET_TO_HOST_16(word) & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // Datagrams for a peer are ENet's own business; those for no peer yet can only ask to connect.
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) return 0;
    if (server->AllowConnectRequest(host->receivedAddress.host, Clock::now())) return 0;
    ++server->stats_.droppedConnectRequests;
    return 1;  // swallowed
}

bool RoomServer::AllowConnectRequest(std::uint32_t address, Clock::time_point now) {
    auto it = connectBuckets_.find(address);
    ConnectBucket* bucket = nullptr;
    if (it != connectBuckets_.end())
        bucket = &it->second;
    else if (connectBuckets_.size() < MAX_TRACKED_ADDRESSES)
        bucket = &connectBuckets_.emplace(address, ConnectBucket{settings_.connectBurst, now}).first->second;
    else
        bucket = &overflowBucket_;
    const double elapsed = std::chrono::duration<double>(now - bucket->last).count();
    bucket->last = now;
    bucket->tokens = std::min(settings_.connectBurst, bucket->tokens + elapsed * settings_.connectsPerSecond);
    if (bucket->tokens < 1) return false;
    bucket->tokens -= 1;
    return true;
}

void RoomServer::RefuseConnection(ENetPeer* peer, DisconnectReason reason) {
    ++stats_.refusedConnections;
    peer->data = nullptr;
    enet_peer_timeout(peer, 0, REFUSAL_TIMEOUT_MS, REFUSAL_TIMEOUT_MS);
    enet_peer_disconnect(peer, Code(reason));
}

void RoomServer::OnConnect(ENetPeer* peer) {
    const std::uint32_t host = peer->address.host;
    if (static_cast<std::size_t>(stats_.clients.load()) >= settings_.maxClients)
        return RefuseConnection(peer, DisconnectReason::ServerFull);
    std::size_t& fromAddress = clientsPerAddress_[host];
    if (fromAddress >= settings_.maxClientsPerAddress) {
        if (fromAddress == 0) clientsPerAddress_.erase(host);
        return RefuseConnection(peer, DisconnectReason::TooManyFromAddress);
    }
    ++fromAddress;
    auto session = std::make_unique<ClientSession>(
        nextSessionId_++, peer, host, EnetLibrary::AddressToString(peer->address), Clock::now());
    // A dropped client must leave its room within a few seconds, not ENet's default half minute.
    const auto timeout = static_cast<enet_uint32>(std::max(settings_.timeoutMs, 200));
    enet_peer_timeout(peer, 0, timeout, timeout);
    // ENet's packet throttle drops unreliable packets whenever the round trip grows by more than
    // twice its variance, as any pause of either side's loop makes it do; the streams are a few
    // kilobytes a second, far too little for dropping them to relieve a congested path, and each
    // dropped one is a visible hitch. The throttle is held at its maximum on both sides of the
    // connection (ENet tells the client), which also keeps the reliable window at its full size.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE,
                                 0);
    // That queued a command of ENet's own, which this send pass takes with what is handed to it.
    StartPass(*session);
    session->handedAny = true;
    peer->data = session.get();
    if (settings_.logConnections) Log::Info("server: " + Who(*session) + " connected");
    sessions_.emplace(session->id(), std::move(session));
    ++stats_.clients;
}

void RoomServer::OnDisconnect(ENetPeer* peer) {
    auto* s = static_cast<ClientSession*>(peer->data);
    if (!s) return;
    peer->data = nullptr;
    if (s->room) LeaveCurrentRoom(*s);
    if (settings_.logConnections) Log::Info("server: " + Who(*s) + " disconnected");
    if (auto it = clientsPerAddress_.find(s->host()); it != clientsPerAddress_.end() && --it->second == 0)
        clientsPerAddress_.erase(it);
    stats_.queuedBytes -= static_cast<std::int64_t>(s->backlog.bytes());
    sessions_.erase(s->id());
    --stats_.clients;
}

void RoomServer::Disconnect(ClientSession& s, const std::string& why, DisconnectReason reason) {
    if (s.closing) return;
    Log::Info("server: disconnecting " + Who(s) + ": " + why);
    s.closing = true;
    if (s.room) LeaveCurrentRoom(s);
    enet_peer_disconnect_later(s.peer(), Code(reason));
}

void RoomServer::DisconnectNow(ClientSession& s, const std::string& why, DisconnectReason reason) {
    if (s.closing) return;
    Log::Info("server: disconnecting " + Who(s) + ": " + why);
    s.closing = true;
    stats_.queuedBytes -= static_cast<std::int64_t>(s.backlog.bytes());
    s.backlog.Clear();
    // ENet drops everything still queued for the peer and sends the disconnect with the reason.
    enet_peer_disconnect(s.peer(), Code(reason));
    if (s.room) deferredLeaves_.push_back(s.id());
}

void RoomServer::LeaveDeferred() {
    // Leaving tells the others, which may put another client past its bound: index, not iterate.
    for (std::size_t i = 0; i < deferredLeaves_.size(); ++i) {
        auto it = sessions_.find(deferredLeaves_[i]);
        if (it != sessions_.end() && it->second->room) LeaveCurrentRoom(*it->second);
    }
    deferredLeaves_.clear();
}

void RoomServer::Drop(ClientSession& s, const std::string& why) {
    ++stats_.dropped;
    const auto now = Clock::now();
    if (s.ShouldLogDrop(now, settings_.strikeWindowMs))
        Log::Info("server: dropped a message from " + Who(s) + ": " + why);
    Strike(s, now);
}

void RoomServer::Strike(ClientSession& s, Clock::time_point now) {
    if (s.AddStrike(now, settings_.strikeLimit, settings_.strikeWindowMs)) {
        ++stats_.disconnectedForAbuse;
        Disconnect(s, "too many bad messages", DisconnectReason::Abuse);
    }
}

void RoomServer::Refuse(ClientSession& s, ErrorCode code, const std::string& why) {
    ++stats_.refused;
    const auto now = Clock::now();
    if (s.ShouldLogDrop(now, settings_.strikeWindowMs)) Log::Info("server: refused " + Who(s) + ": " + why);
    OperationRefused r;
    r.code = code;
    r.message = why;
    Send(s, r);
    // The game's client checks the same rules before it asks, so only a forged client is ever
    // refused as not authorised: that counts against it like a malformed message. The other
    // refusals can follow from a race, as an event sent just before its room was left.
    if (code == ErrorCode::NotAuthorised) Strike(s, now);
}

// ---------------------------------------------------------------- messages

void RoomServer::OnReceive(ClientSession& s, const ENetPacket& packet, std::uint8_t channel) {
    if (s.closing) return;
    ++stats_.messagesIn;
    const auto now = Clock::now();
    if (!s.TakeToken(now, settings_.messagesPerSecond, settings_.messageBurst)) {
        Drop(s, "over the message rate");
        return;
    }
    if (!s.TakeBytes(now, packet.dataLength, settings_.bytesPerSecond, settings_.byteBurst)) {
        Drop(s, "over the byte rate");
        return;
    }
    if (packet.dataLength > settings_.wire.maxMessageBytes) {
        Drop(s, "message of " + std::to_string(packet.dataLength) + " bytes is over the limit");
        return;
    }
    DecodeResult decoded = WireCodec::Decode({packet.data, packet.dataLength}, settings_.wire);
    if (!decoded.message) {
        Drop(s, decoded.error);
        return;
    }
    Message& m = *decoded.message;
    const MessageTag& tag = TagOf(m);
    if (tag.flow != Flow::Request) {
        // Server notices carry a sender; a client sending one is forging it.
        Drop(s, std::string("client sent a server notice (") + tag.name + ")");
        return;
    }
    if ((channel == STREAM_CHANNEL) != (tag.type == MessageType::Streams)) {
        Drop(s, std::string(tag.name) + " on the wrong channel");
        return;
    }
    if (!s.greeted && tag.type != MessageType::Hello) {
        Drop(s, std::string(tag.name) + " before hello");
        return;
    }
    Dispatch(s, m);
}

// One handler a request, found by the message's type; notices never get here (OnReceive drops them).
void RoomServer::Dispatch(ClientSession& s, Message& message) {
    std::visit(
        [&](auto& m) {
            if constexpr (std::decay_t<decltype(m)>::TAG.flow == Flow::Request) Handle(s, m);
        },
        message);
}

void RoomServer::Handle(ClientSession& s, Hello& m) {
    if (s.greeted) {
        Drop(s, "second hello");
        return;
    }
    if (m.appId != settings_.appId || m.version != settings_.version) {
        Log::Info("server: refusing " + Who(s) + ": " + m.appId + " " + m.version);
        std::string reason = m.appId != settings_.appId
                                 ? "This server does not serve " + m.appId + "."
                                 : "Version " + m.version +
                                       " cannot play online here; this server runs version " +
                                       settings_.version + ". Please update the game.";
        Send(s, Refused{reason});
        s.closing = true;
        enet_peer_disconnect_later(s.peer(), Code(DisconnectReason::Refused));
        return;
    }
    s.greeted = true;
    s.lobbySince = Clock::now();
    s.nickname = std::move(m.nickname);
    Send(s, ConnectedToMaster{RoomsInUse()});
}

void RoomServer::Handle(ClientSession& s, SetNickname& m) {
    s.nickname = std::move(m.nickname);
    if (s.room) SendToOthers(s, NicknameChanged{s.actor, s.nickname});
}

bool RoomServer::ValidOptions(const RoomOptions& o) const {
    return o.maxPlayers >= 1 && o.maxPlayers <= settings_.maxPlayersPerRoom;
}

void RoomServer::Handle(ClientSession& s, const JoinRandomRoom&) {
    JoinRandomFailed f;
    if (s.room) {
        f.code = ErrorCode::AlreadyInRoom;
        f.message = "already in a room";
        Send(s, f);
        return;
    }
    if (lobby_ && lobby_->SearchUnderWay(s, MessageType::JoinRandomRoom)) return;
    if (lobby_ && lobby_->JoinRandom(s)) return;
    JoinRandomLocally(s);
}

void RoomServer::JoinRandomLocally(ClientSession& s) {
    if (randomJoinable_.empty()) {
        JoinRandomFailed f;
        f.code = ErrorCode::NoMatchFound;
        f.message = "no open room";
        Send(s, f);
        return;
    }
    JoinRoom(s, *randomJoinable_.begin()->second, false);
}

void RoomServer::Handle(ClientSession& s, CreateRoom& m) {
    CreateRoomFailed f;
    if (s.room) {
        f.code = ErrorCode::AlreadyInRoom;
        f.message = "already in a room";
    } else if (!ValidOptions(m.options)) {
        f.code = ErrorCode::InvalidArgument;
        f.message = "a room holds 1 to " + std::to_string(settings_.maxPlayersPerRoom) + " players";
    } else if (lobby_ && lobby_->SearchUnderWay(s, MessageType::CreateRoom)) {
        return;
    } else if (!m.name.empty() && lobby_ && lobby_->JoinNamed(s, m.name, m.options, true)) {
        return;
    } else {
        return CreateLocally(s, m.name, m.options);
    }
    Send(s, f);
}

void RoomServer::CreateLocally(ClientSession& s, const std::string& name, const RoomOptions& options) {
    if (!name.empty() && rooms_.count(ServerRoom::Folded(name))) {
        CreateRoomFailed f;
        f.code = ErrorCode::RoomExists;
        f.message = "a room of that name exists";
        Send(s, f);
        return;
    }
    CreateRoomNamed(s, name.empty() ? UniqueRoomName() : name, options, false, !name.empty());
}

void RoomServer::Handle(ClientSession& s, JoinOrCreateRoom& m) {
    JoinRoomFailed f;
    if (s.room) {
        f.code = ErrorCode::AlreadyInRoom;
        f.message = "already in a room";
    } else if (m.name.empty()) {
        f.code = ErrorCode::InvalidArgument;
        f.message = "a room name is needed";
    } else if (!ValidOptions(m.options)) {
        f.code = ErrorCode::InvalidArgument;
        f.message = "a room holds 1 to " + std::to_string(settings_.maxPlayersPerRoom) + " players";
    } else if (lobby_ && lobby_->SearchUnderWay(s, MessageType::JoinOrCreateRoom)) {
        return;
    } else if (lobby_ && lobby_->JoinNamed(s, m.name, m.options, false)) {
        return;
    } else {
        return JoinOrCreateLocally(s, m.name, m.options);
    }
    Send(s, f);
}

void RoomServer::JoinOrCreateLocally(ClientSession& s, const std::string& name, const RoomOptions& options) {
    if (auto it = rooms_.find(ServerRoom::Folded(name)); it != rooms_.end()) {
        ServerRoom& room = *it->second;
        if (room.CanJoin()) return JoinRoom(s, room, false);
        JoinRoomFailed f;
        f.code = room.options().open ? ErrorCode::RoomFull : ErrorCode::RoomClosed;
        f.message = room.options().open ? "the room is full" : "the room is closed";
        Send(s, f);
        return;
    }
    CreateRoomNamed(s, name, options, true, true);
}

ServerRoom* RoomServer::CreateRoomNamed(ClientSession& s, const std::string& name, const RoomOptions& options,
                                        bool failAsJoin, bool named, const std::string& usedToken) {
    if (rooms_.size() >= settings_.maxRooms) {
        const std::string why =
            "the server holds its maximum of " + std::to_string(settings_.maxRooms) + " rooms";
        Log::Info("server: " + Who(s) + " cannot create a room: " + why);
        if (lobby_ && !usedToken.empty())
            lobby_->NameReleased(ServerRoom::Folded(name));  // the name it claimed goes back
        if (failAsJoin) {
            JoinRoomFailed f;
            f.code = ErrorCode::ServerFull, f.message = why;
            Send(s, f);
        } else {
            CreateRoomFailed f;
            f.code = ErrorCode::ServerFull, f.message = why;
            Send(s, f);
        }
        return nullptr;
    }
    auto room = std::make_unique<ServerRoom>(name, options, nextRoomSequence_++);
    ServerRoom* r = room.get();
    r->named = named;
    rooms_.emplace(ServerRoom::Folded(name), std::move(room));
    stats_.rooms = static_cast<std::int64_t>(rooms_.size());
    if (settings_.logConnections)
        Log::Info("server: room \"" + name + "\" created by " + Who(s) +
                  (options.visible ? "" : " (private)"));
    JoinRoom(s, *r, true, usedToken);
    return r;
}

void RoomServer::JoinRoom(ClientSession& s, ServerRoom& room, bool created, const std::string& usedToken) {
    room.Add(s);
    ++stats_.playersInRooms;
    for (const Message& piece : room.SnapshotFor(s, created, MaxOutgoingBytes() - 2048)) Send(s, piece);
    SendToOthers(s, PlayerEntered{PlayerInfo{s.actor, s.nickname, s.properties}});
    RefreshJoinable(room, usedToken);
}

void RoomServer::LeaveCurrentRoom(ClientSession& s) {
    ServerRoom* room = s.room;
    if (!room) return;
    const std::int32_t actor = s.actor;
    const std::int32_t oldMaster = room->masterActor();
    // Tell the others before the session loses its place in the member list.
    room->Remove(s);
    --stats_.playersInRooms;
    if (room->empty()) {
        randomJoinable_.erase(room->sequence());
        if (lobby_) lobby_->RoomClosed(*room);
        if (settings_.logConnections) Log::Info("server: room \"" + room->name() + "\" closed");
        rooms_.erase(ServerRoom::Folded(room->name()));
        stats_.rooms = static_cast<std::int64_t>(rooms_.size());
        return;
    }
    const Message left = PlayerLeft{actor, room->masterActor()};
    _ENetPacket* packet = MakePacket(left, RELIABLE_CHANNEL);
    ++packet->referenceCount;
    for (auto* m : room->members()) Deliver(*m, packet, RELIABLE_CHANNEL);
    if (--packet->referenceCount == 0) enet_packet_destroy(packet);
    if (oldMaster != room->masterActor() && settings_.logConnections)
        Log::Info("server: room \"" + room->name() + "\" host is now actor " +
                  std::to_string(room->masterActor()));
    RefreshJoinable(*room);
}

void RoomServer::Handle(ClientSession& s, const LeaveRoom&) {
    LeaveCurrentRoom(s);
    s.lobbySince = Clock::now();
    Send(s, ConnectedToMaster{RoomsInUse()});
}

void RoomServer::RefreshJoinable(ServerRoom& room, const std::string& usedToken) {
    if (room.options().visible && room.CanJoin())
        randomJoinable_[room.sequence()] = &room;
    else
        randomJoinable_.erase(room.sequence());
    if (lobby_) lobby_->RoomChanged(room, usedToken);
}

// ---------------------------------------------------------------- the shared lobby's side

std::string RoomServer::advertisedAddress() const {
    return lobby_ ? lobby_->serverId() : std::string();
}

std::int32_t RoomServer::RoomsInUse() const {
    if (lobby_)
        if (auto n = lobby_->RoomsInUse()) return *n;
    return static_cast<std::int32_t>(rooms_.size());
}

ClientSession* RoomServer::FindSession(std::uint32_t id) {
    auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : it->second.get();
}

ServerRoom* RoomServer::FindRoom(const std::string& folded) {
    auto it = rooms_.find(folded);
    return it == rooms_.end() ? nullptr : it->second.get();
}

void RoomServer::MatchLocally(ClientSession& s, MessageType asked, const std::string& name,
                              const RoomOptions& options) {
    if (asked == MessageType::JoinRandomRoom)
        JoinRandomLocally(s);
    else if (asked == MessageType::CreateRoom)
        CreateLocally(s, name, options);
    else
        JoinOrCreateLocally(s, name, options);
}

void RoomServer::Handle(ClientSession& s, const JoinReserved& m) {
    JoinRoomFailed f;
    if (s.room) {
        f.code = ErrorCode::AlreadyInRoom;
        f.message = "already in a room";
        Send(s, f);
        return;
    }
    if (lobby_ && lobby_->SearchUnderWay(s, MessageType::JoinReserved)) return;
    // One a connection: a client is sent here for one join, and each costs a Redis call.
    if (s.usedReservation) return Drop(s, "a second reservation on one connection");
    s.usedReservation = true;
    if (!lobby_ || !lobby_->TakeReservation(s, m.token)) return JoinReservedHere(s, m.token, {});
}

void RoomServer::JoinReservedHere(ClientSession& s, const std::string& token, const std::string& folded) {
    auto it = folded.empty() ? rooms_.end() : rooms_.find(folded);
    if (it == rooms_.end() || !it->second->CanJoin()) {
        if (it != rooms_.end()) RefreshJoinable(*it->second, token);
        JoinRoomFailed f;
        f.code = ErrorCode::NoMatchFound;
        f.message = "the place kept for this client is gone";
        Send(s, f);
        return;
    }
    ++stats_.reservedJoins;
    JoinRoom(s, *it->second, false, token);
}

std::string RoomServer::UniqueRoomName() {
    for (;;) {
        char name[48];
        std::snprintf(name, sizeof name, "room-%llu-%06llx",
                      static_cast<unsigned long long>(nextRoomSequence_),
                      static_cast<unsigned long long>(random_() & 0xffffff));
        if (!rooms_.count(name)) return name;
    }
}

bool RoomServer::StoredTableFits(const PropertyTable& stored, const PropertyTable& update) const {
    PropertyTable merged = stored;
    merged.Merge(update);
    if (merged.size() > settings_.maxStoredProperties) return false;
    std::vector<std::uint8_t> encoded;
    WireCodec::Encode(SetRoomProperties{std::move(merged)}, encoded);
    return encoded.size() <= settings_.maxStoredPropertyBytes;
}

void RoomServer::Handle(ClientSession& s, SetPlayerProperties& m) {
    // A client names itself by its actor number, or by 0 while it does not know it yet (outside a
    // room, or before the answer to a join has reached it).
    if (m.actor != 0 && m.actor != s.actor)
        return Refuse(s, ErrorCode::NotAuthorised,
                      "a client writes only its own player properties (actor " + std::to_string(s.actor) +
                          " wrote those of actor " + std::to_string(m.actor) + ")");
    if (!StoredTableFits(s.properties, m.properties)) {
        Refuse(
            s, ErrorCode::InvalidArgument,
            "player properties over the limit of " + std::to_string(settings_.maxStoredProperties) +
                " keys or " + std::to_string(settings_.maxStoredPropertyBytes) + " bytes");
        return;
    }
    s.properties.Merge(m.properties);
    if (s.room) SendToOthers(s, PlayerPropertiesChanged{s.actor, std::move(m.properties)});
}

void RoomServer::Handle(ClientSession& s, SetRoomProperties& m) {
    if (!s.room) return Refuse(s, ErrorCode::NotInRoom, "room properties outside a room");
    if (s.actor != s.room->masterActor())
        return Refuse(s, ErrorCode::NotAuthorised, "only the host writes room properties");
    if (!StoredTableFits(s.room->properties, m.properties))
        return Refuse(
            s, ErrorCode::InvalidArgument,
            "room properties over the limit of " + std::to_string(settings_.maxStoredProperties) +
                " keys or " + std::to_string(settings_.maxStoredPropertyBytes) + " bytes");
    s.room->properties.Merge(m.properties);
    SendToOthers(s, RoomPropertiesChanged{s.actor, std::move(m.properties)});
}

void RoomServer::Handle(ClientSession& s, const SetRoomOpen& m) {
    if (!s.room) return Refuse(s, ErrorCode::NotInRoom, "open flag outside a room");
    if (s.actor != s.room->masterActor())
        return Refuse(s, ErrorCode::NotAuthorised, "only the host opens or closes the room");
    s.room->SetOpen(m.open);
    RefreshJoinable(*s.room);
    SendToOthers(s, RoomOpenChanged{s.actor, m.open});
}

void RoomServer::Handle(ClientSession& s, Rpc& m) {
    if (!s.room) return Refuse(s, ErrorCode::NotInRoom, "remote call outside a room");
    const bool sceneView = m.viewId != 0 && m.viewId < VIEWS_PER_ACTOR;
    if (!sceneView && !s.room->ObjectOfView(m.viewId))
        return Refuse(s, ErrorCode::InvalidArgument,
                      "remote call on unknown view " + std::to_string(m.viewId));
    if (m.method.empty()) return Drop(s, "remote call without a method name");
    SendToOthers(s, RpcCalled{s.actor, std::move(m)});
}

void RoomServer::Handle(ClientSession& s, RaiseEvent& m) {
    if (!s.room) return Refuse(s, ErrorCode::NotInRoom, "event outside a room");
    SendToOthers(s, EventRaised{s.actor, std::move(m)});
}

void RoomServer::Handle(ClientSession& s, Instantiate& m) {
    if (!s.room) return Refuse(s, ErrorCode::NotInRoom, "instantiate outside a room");
    ObjectInfo& o = m.object;
    const std::uint32_t first = o.objectId % VIEWS_PER_ACTOR;
    if (o.objectId / VIEWS_PER_ACTOR != static_cast<std::uint32_t>(s.actor) || first == 0)
        return Refuse(s, ErrorCode::NotAuthorised, "object identity outside the sender's range");
    if (o.viewCount == 0 || o.viewCount > settings_.maxViewsPerObject)
        return Refuse(s, ErrorCode::InvalidArgument,
                      "an object has 1 to " + std::to_string(settings_.maxViewsPerObject) + " views");
    // Views running on into the next actor's range would take identities that are not the sender's.
    if (first + o.viewCount > VIEWS_PER_ACTOR)
        return Refuse(s, ErrorCode::NotAuthorised, "object views run past the sender's range");
    if (o.templateName.empty()) return Drop(s, "instantiate without a template name");
    if (s.room->objects().size() >= settings_.maxObjectsPerRoom)
        return Refuse(s, ErrorCode::InvalidArgument, "the room holds its maximum of objects");
    o.owner = s.actor;
    if (!s.room->AddObject(o)) return Refuse(s, ErrorCode::InvalidArgument, "object identity already in use");
    SendToOthers(s, Instantiated{std::move(o)});
}

void RoomServer::Handle(ClientSession& s, const Destroy& m) {
    if (!s.room) return Refuse(s, ErrorCode::NotInRoom, "destroy outside a room");
    auto it = s.room->objects().find(m.objectId);
    if (it == s.room->objects().end()) return;  // already gone: owner and host may both destroy it
    if (it->second.owner != s.actor && s.actor != s.room->masterActor())
        return Refuse(s, ErrorCode::NotAuthorised, "only the owner or the host destroys an object");
    s.room->RemoveObject(m.objectId);
    SendToOthers(s, Destroyed{s.actor, m.objectId});
}

void RoomServer::Handle(ClientSession& s, const DestroyAll&) {
    if (!s.room) return Refuse(s, ErrorCode::NotInRoom, "destroy all outside a room");
    if (s.actor != s.room->masterActor())
        return Refuse(s, ErrorCode::NotAuthorised, "only the host destroys all objects");
    s.room->RemoveAllObjects();
    SendToOthers(s, DestroyedAll{s.actor});
}

void RoomServer::Handle(ClientSession& s, Streams& m) {
    if (!s.room) return;  // streams may still be in flight after leaving
    const bool master = s.actor == s.room->masterActor();
    std::vector<StreamEntry> relayed;
    relayed.reserve(m.entries.size());
    for (auto& e : m.entries) {
        if (e.viewId != 0 && e.viewId < VIEWS_PER_ACTOR) {
            if (!master) return Refuse(s, ErrorCode::NotAuthorised, "only the host streams scene views");
        } else if (const ObjectInfo* o = s.room->ObjectOfView(e.viewId)) {
            if (o->owner != s.actor)
                return Refuse(s, ErrorCode::NotAuthorised, "stream for a view of another player");
        } else {
            continue;  // the object was destroyed while this stream was on its way
        }
        relayed.push_back(std::move(e));
    }
    if (!relayed.empty()) SendToOthers(s, StreamsRelayed{s.actor, std::move(relayed)}, STREAM_CHANNEL);
}

// ---------------------------------------------------------------- sending

_ENetPacket* RoomServer::MakePacket(const Message& message, std::uint8_t channel) {
    WireCodec::Encode(message, encodeBuffer_);
    const enet_uint32 flags =
        channel == STREAM_CHANNEL ? ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT : ENET_PACKET_FLAG_RELIABLE;
    return enet_packet_create(encodeBuffer_.data(), encodeBuffer_.size(), flags);
}

void RoomServer::Send(ClientSession& to, const Message& message, std::uint8_t channel) {
    _ENetPacket* packet = MakePacket(message, channel);
    ++packet->referenceCount;
    Deliver(to, packet, channel);
    if (--packet->referenceCount == 0) enet_packet_destroy(packet);
}

void RoomServer::SendToOthers(ClientSession& from, const Message& message, std::uint8_t channel) {
    if (!from.room || from.room->members().size() < 2) return;
    _ENetPacket* packet = MakePacket(message, channel);
    // Held while it is handed round: a member disconnected on the way drops its references.
    ++packet->referenceCount;
    for (auto* m : from.room->members())
        if (m != &from) Deliver(*m, packet, channel);
    if (--packet->referenceCount == 0) enet_packet_destroy(packet);
}

void RoomServer::StartPass(ClientSession& s) const {
    if (s.handedPass == sendPass_) return;
    s.handedPass = sendPass_;
    s.handedBytes = 0;
    s.handedAny = false;
}

bool RoomServer::FitsWindow(ClientSession& s, std::size_t bytes) {
    ENetPeer* peer = s.peer();
    StartPass(s);
    // ENet still holding something from an earlier send means its window is full.
    if (!s.handedAny && !enet_list_empty(&peer->outgoingCommands)) return false;
    const std::size_t window =
        std::max<std::size_t>(peer->packetThrottle * peer->windowSize / ENET_PEER_PACKET_THROTTLE_SCALE, peer->mtu);
    const std::size_t inFlight = peer->reliableDataInTransit + s.handedBytes;
    return inFlight + bytes <= window || inFlight == 0;
}

void RoomServer::Deliver(ClientSession& to, _ENetPacket* packet, std::uint8_t channel) {
    if (to.closing) return;
    // Streams are unreliable: ENet sends them at once or not at all, and never holds them.
    if (channel == STREAM_CHANNEL) {
        if (enet_peer_send(to.peer(), channel, packet) == 0) {
            ++stats_.messagesOut;
            StartPass(to);
            to.handedAny = true;
        }
        return;
    }
    // ENet walks a peer's whole outgoing queue on every send while its window is full, so what
    // does not fit waits here, in a queue nothing walks, and the walk stays one window long.
    if (to.backlog.empty() && FitsWindow(to, packet->dataLength)) {
        if (enet_peer_send(to.peer(), channel, packet) == 0) {
            ++stats_.messagesOut;
            to.handedBytes += packet->dataLength;
            to.handedAny = true;
        } else if (packet->dataLength > host_->maximumPacketSize) {
            Log::Error("server: a message of " + std::to_string(packet->dataLength) + " bytes for " + Who(to) +
                       " is over the largest this server sends");
        }
        return;
    }
    if (to.backlog.messages() + 1 > settings_.maxQueuedMessages ||
        to.backlog.bytes() + packet->dataLength > settings_.maxQueuedBytes) {
        ++stats_.disconnectedBehind;
        DisconnectNow(to,
                      "too far behind (" + std::to_string(to.backlog.messages()) + " messages, " +
                          std::to_string(to.backlog.bytes()) + " bytes waiting)",
                      DisconnectReason::TooFarBehind);
        return;
    }
    to.backlog.Push(packet);
    stats_.queuedBytes += static_cast<std::int64_t>(packet->dataLength);
    ++stats_.messagesOut;
    if (!to.backlogListed) {
        to.backlogListed = true;
        backlogged_.push_back(to.id());
    }
}

void RoomServer::DrainBacklogs() {
    std::size_t kept = 0;
    for (const std::uint32_t id : backlogged_) {
        auto it = sessions_.find(id);
        if (it == sessions_.end()) continue;
        ClientSession& s = *it->second;
        while (!s.backlog.empty() && FitsWindow(s, s.backlog.FrontBytes())) {
            _ENetPacket* packet = s.backlog.Pop();
            stats_.queuedBytes -= static_cast<std::int64_t>(packet->dataLength);
            if (enet_peer_send(s.peer(), RELIABLE_CHANNEL, packet) == 0) {
                s.handedBytes += packet->dataLength;
                s.handedAny = true;
            }
            if (--packet->referenceCount == 0) enet_packet_destroy(packet);
        }
        if (s.backlog.empty())
            s.backlogListed = false;
        else
            backlogged_[kept++] = id;
    }
    backlogged_.resize(kept);
}

}  // namespace net
