// SPDX-License-Identifier: MIT
// The room server's side of the lobby it shares with other servers through Redis: what it
// publishes of its rooms, and matching that may send a joiner to another server. Nothing here
// waits for Redis: a search asks the lobby thread and is finished when its answer comes back.
#include <enet/enet.h>

#include <cctype>

#include "platform/engine/Log.h"
#include "platform/net/server/ClientSession.h"
#include "platform/net/server/RoomServer.h"
#include "platform/net/server/ServerRoom.h"
#include "platform/net/server/lobby/RedisLobby.h"

namespace net {
namespace {

using engine::Log;

std::string Lower(const std::string& name) {
    std::string s = name;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool RoomServer::StartLobby(std::string* error) {
    if (!settings_.redis) return true;
    RedisLobby::Settings l;
    l.redisHost = settings_.redis->host;
    l.redisPort = settings_.redis->port;
    if (settings_.advertise) {
        l.serverId = settings_.advertise->ToString();
    } else if (settings_.bindAddress == "0.0.0.0" || settings_.bindAddress.empty()) {
        if (error) *error = "--redis needs --advertise when the server listens on every interface";
        return false;
    } else {
        l.serverId = settings_.bindAddress + ":" + std::to_string(port_);
    }
    l.prefix = "plonkwich:" + settings_.appId + ":" + settings_.version + ":";
    l.heartbeatMs = settings_.heartbeatMs;
    l.heartbeatTtlMs = settings_.heartbeatTtlMs;
    l.reservationMs = settings_.reservationMs;
    l.timeoutMs = settings_.redisTimeoutMs;
    lobby_ = std::make_unique<RedisLobby>(std::move(l));
    Log::Info("server: sharing the lobby in Redis at " + settings_.redis->ToString() + " as " +
              lobby_->serverId() + " (epoch " + lobby_->epoch() + ")");
    // Registered before any client can ask for a room (what an older process left under this
    // address is gone by then); a Redis that does not answer only means local matching for now.
    lobby_->WaitRegistered(2 * settings_.redisTimeoutMs + 200);
    LobbyHousekeeping(Clock::now());
    return true;
}

std::string RoomServer::advertisedAddress() const {
    return lobby_ ? lobby_->serverId() : std::string();
}

LobbyRoom RoomServer::Describe(const ServerRoom& room) const {
    LobbyRoom r;
    r.folded = Lower(room.name());
    r.named = room.named;
    r.maxPlayers = room.options().maxPlayers;
    r.members = static_cast<int>(room.members().size());
    // A room whose actor numbers have run out cannot be joined whatever its size.
    r.open = room.options().open && (room.IsFull() || room.CanJoin());
    r.visible = room.options().visible;
    return r;
}

std::int32_t RoomServer::RoomsInUse() const {
    if (lobby_ && lobby_->available())
        if (auto n = lobby_->roomsInUse()) return *n;
    return static_cast<std::int32_t>(rooms_.size());
}

void RoomServer::LobbyHousekeeping(Clock::time_point now) {
    for (const auto& answer : lobby_->Poll(now)) LobbyAnswered(answer);
    stats_.lobbyCommands = lobby_->commandsSent();
}

void RoomServer::LobbyRoomClosed(const ServerRoom& room) {
    lobby_->Removed(Lower(room.name()));
}

bool RoomServer::SearchUnderWay(ClientSession& s, MessageType asked) {
    if (s.lobbyTicket == 0) return false;
    RefuseLobbyRequest(s, asked, "a search is under way");
    return true;
}

// The refusal answers in the kind of the request it refuses.
void RoomServer::RefuseLobbyRequest(ClientSession& s, MessageType asked, const std::string& why) {
    if (asked == MessageType::JoinRandomRoom) {
        JoinRandomFailed f;
        f.code = ErrorCode::RateLimited, f.message = why;
        Send(s, f);
    } else if (asked == MessageType::CreateRoom) {
        CreateRoomFailed f;
        f.code = ErrorCode::RateLimited, f.message = why;
        Send(s, f);
    } else {
        JoinRoomFailed f;
        f.code = ErrorCode::RateLimited, f.message = why;
        Send(s, f);
    }
}

bool RoomServer::LobbyJoinRandom(ClientSession& s) {
    const auto now = Clock::now();
    if (!s.TakeLobbyToken(now, settings_.lobbyRequestsPerSecond, settings_.lobbyRequestBurst)) {
        ++stats_.refused;
        JoinRandomFailed f;
        f.code = ErrorCode::RateLimited;
        f.message = "too many searches; try again in a moment";
        Send(s, f);
        return true;
    }
    if (!lobby_->available()) return false;
    s.lobbyTicket = lobby_->ClaimRandom(now);
    lobbySearches_[s.lobbyTicket] = LobbySearch{MessageType::JoinRandomRoom, s.id(), {}, {}};
    return true;
}

bool RoomServer::FinishJoinRandom(ClientSession& s, const RedisLobby::Claim& c) {
    using Outcome = RedisLobby::Claim::Outcome;
    if (c.outcome == Outcome::Unavailable) return false;
    if (c.outcome == Outcome::NoRoom) {
        JoinRandomFailed f;
        f.code = ErrorCode::NoMatchFound;
        f.message = "no open room";
        Send(s, f);
        return true;
    }
    if (c.server != lobby_->serverId()) {
        ++stats_.redirected;
        Send(s, Redirect{c.server, c.token});
        return true;
    }
    auto it = rooms_.find(c.folded);
    if (it != rooms_.end() && it->second->CanJoin()) {
        JoinRoom(s, *it->second, false, c.token);
        return true;
    }
    // Redis offered a room of ours that is gone or full here: say so and look again locally.
    if (it != rooms_.end())
        RefreshJoinable(*it->second, c.token);
    else
        lobby_->Removed(c.folded);
    return false;
}

bool RoomServer::LobbyJoinNamed(ClientSession& s, const std::string& name, const RoomOptions& options,
                                bool createOnly) {
    const auto now = Clock::now();
    if (!s.TakeLobbyToken(now, settings_.lobbyRequestsPerSecond, settings_.lobbyRequestBurst)) {
        ++stats_.refused;
        RefuseLobbyRequest(s, createOnly ? MessageType::CreateRoom : MessageType::JoinOrCreateRoom,
                           "too many requests; try again in a moment");
        return true;
    }
    if (!lobby_->available()) return false;
    s.lobbyTicket = lobby_->ClaimNamed(now, Lower(name), options.maxPlayers, createOnly);
    lobbySearches_[s.lobbyTicket] = LobbySearch{
        createOnly ? MessageType::CreateRoom : MessageType::JoinOrCreateRoom, s.id(), name, options};
    return true;
}

bool RoomServer::FinishJoinNamed(ClientSession& s, const std::string& name, const RoomOptions& options,
                                 bool createOnly, const RedisLobby::Claim& c) {
    auto fail = [&](ErrorCode code, const std::string& why) {
        if (createOnly) {
            CreateRoomFailed f;
            f.code = code, f.message = why;
            Send(s, f);
        } else {
            JoinRoomFailed f;
            f.code = code, f.message = why;
            Send(s, f);
        }
        return true;
    };
    const std::string folded = Lower(name);
    using Outcome = RedisLobby::Claim::Outcome;
    switch (c.outcome) {
        case Outcome::Unavailable:
            return false;
        case Outcome::NoRoom:
        case Outcome::Exists:
            return fail(ErrorCode::RoomExists, "a room of that name exists");
        case Outcome::Full:
            return fail(ErrorCode::RoomFull, "the room is full");
        case Outcome::Closed:
            return fail(ErrorCode::RoomClosed, "the room is closed");
        case Outcome::Create:
        case Outcome::Join:
            break;
    }
    if (c.server != lobby_->serverId()) {
        ++stats_.redirected;
        Send(s, Redirect{c.server, c.token});
        return true;
    }
    auto it = rooms_.find(folded);
    if (it != rooms_.end()) {
        // Ours already (made while Redis was away, or the lobby's record of it was lost).
        if (createOnly) return fail(ErrorCode::RoomExists, "a room of that name exists");
        if (it->second->CanJoin()) {
            JoinRoom(s, *it->second, false, c.token);
        } else {
            RefreshJoinable(*it->second, c.token);
            fail(it->second->options().open ? ErrorCode::RoomFull : ErrorCode::RoomClosed,
                 it->second->options().open ? "the room is full" : "the room is closed");
        }
        return true;
    }
    if (c.outcome == Outcome::Join) {
        // The lobby places the room here but this server no longer holds it.
        lobby_->Removed(folded);
        return fail(ErrorCode::NoMatchFound, "the room is gone");
    }
    CreateRoomNamed(s, name, options, !createOnly, true, c.token);
    return true;
}

void RoomServer::Handle(ClientSession& s, const JoinReserved& m) {
    JoinRoomFailed f;
    if (s.room) {
        f.code = ErrorCode::AlreadyInRoom;
        f.message = "already in a room";
        Send(s, f);
        return;
    }
    if (SearchUnderWay(s, MessageType::JoinReserved)) return;
    // One a connection: a client is sent here for one join, and each costs a Redis call.
    if (s.usedReservation) return Drop(s, "a second reservation on one connection");
    s.usedReservation = true;
    if (!lobby_ || !lobby_->available()) return FinishJoinReserved(s, m.token, {});
    s.lobbyTicket = lobby_->TakeReservation(Clock::now(), m.token);
    lobbySearches_[s.lobbyTicket] = LobbySearch{MessageType::JoinReserved, s.id(), m.token, {}};
}

void RoomServer::FinishJoinReserved(ClientSession& s, const std::string& token, const std::string& folded) {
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

void RoomServer::LobbyAnswered(const RedisLobby::Answer& answer) {
    if (answer.kind == RedisLobby::Answer::Kind::Handoff) return HandOff(answer.claim);
    auto found = lobbySearches_.find(answer.ticket);
    if (found == lobbySearches_.end()) return;
    const LobbySearch search = std::move(found->second);
    lobbySearches_.erase(found);
    auto session = sessions_.find(search.session);
    ClientSession* s = session == sessions_.end() ? nullptr : session->second.get();
    if (!s || s->lobbyTicket != answer.ticket || s->closing || s->room) {
        // The asker left while the lobby was answering.
        if (s && s->lobbyTicket == answer.ticket) s->lobbyTicket = 0;
        if (answer.kind == RedisLobby::Answer::Kind::Claim) lobby_->Release(answer.claim);
        return;
    }
    s->lobbyTicket = 0;
    switch (search.asked) {
        case MessageType::JoinRandomRoom:
            if (!FinishJoinRandom(*s, answer.claim)) JoinRandomLocally(*s);
            break;
        case MessageType::CreateRoom:
            if (!FinishJoinNamed(*s, search.name, search.options, true, answer.claim))
                CreateLocally(*s, search.name, search.options);
            break;
        case MessageType::JoinOrCreateRoom:
            if (!FinishJoinNamed(*s, search.name, search.options, false, answer.claim))
                JoinOrCreateLocally(*s, search.name, search.options);
            break;
        default:
            FinishJoinReserved(*s, search.name, answer.reservedRoom);
            break;
    }
}

void RoomServer::HandOff(const RedisLobby::Claim& c) {
    // Two servers made a room of one friend code while Redis was away; the code is the other's,
    // and a place there is kept for the one player waiting here: the friends meet in one room.
    auto it = rooms_.find(c.folded);
    if (it == rooms_.end() || it->second->members().size() != 1) return;
    ClientSession& waiting = *it->second->members().front();
    if (waiting.handedOn || waiting.closing) return;
    waiting.handedOn = true;
    ++stats_.redirected;
    Log::Info("lobby: the friend code \"" + it->second->name() + "\" is " + c.server +
              "'s: its waiting player goes there");
    Send(waiting, Redirect{c.server, c.token});
}

}  // namespace net
