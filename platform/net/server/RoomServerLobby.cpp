// SPDX-License-Identifier: MIT
#include "platform/net/server/RoomServerLobby.h"

#include "platform/engine/Log.h"
#include "platform/net/server/ClientSession.h"
#include "platform/net/server/ServerRoom.h"
#include "platform/net/server/ServerStats.h"
#include "platform/net/server/lobby/RedisLobby.h"

namespace net {

using engine::Log;

RoomServerLobby::RoomServerLobby(Server& server, const ServerSettings& settings, ServerStats& stats)
    : server_(server), settings_(settings), stats_(stats) {}

RoomServerLobby::~RoomServerLobby() = default;

bool RoomServerLobby::Start(std::uint16_t port, std::string* error) {
    RedisLobby::Settings l;
    l.redisHost = settings_.redis->host;
    l.redisPort = settings_.redis->port;
    if (settings_.advertise) {
        l.serverId = settings_.advertise->ToString();
    } else if (settings_.bindAddress == "0.0.0.0" || settings_.bindAddress.empty()) {
        if (error) *error = "--redis needs --advertise when the server listens on every interface";
        return false;
    } else {
        l.serverId = settings_.bindAddress + ":" + std::to_string(port);
    }
    l.prefix = "plonkwich:" + settings_.appId + ":" + settings_.version + ":";
    l.heartbeatMs = settings_.heartbeatMs;
    l.heartbeatTtlMs = settings_.heartbeatTtlMs;
    l.reservationMs = settings_.reservationMs;
    l.timeoutMs = settings_.redisTimeoutMs;
    redis_ = std::make_unique<RedisLobby>(std::move(l));
    Log::Info("server: sharing the lobby in Redis at " + settings_.redis->ToString() + " as " +
              redis_->serverId() + " (epoch " + redis_->epoch() + ")");
    // Registered before any client can ask for a room (what an older process left under this
    // address is gone by then); a Redis that does not answer only means local matching for now.
    redis_->WaitRegistered(2 * settings_.redisTimeoutMs + 200);
    Housekeeping(Clock::now());
    return true;
}

void RoomServerLobby::Leave() {
    redis_->Leave();
}

const std::string& RoomServerLobby::serverId() const {
    return redis_->serverId();
}

bool RoomServerLobby::waiting() const {
    return redis_->waiting();
}

std::optional<std::int32_t> RoomServerLobby::RoomsInUse() const {
    if (!redis_->available()) return std::nullopt;
    return redis_->roomsInUse();
}

LobbyRoom RoomServerLobby::Describe(const ServerRoom& room) const {
    LobbyRoom r;
    r.folded = ServerRoom::Folded(room.name());
    r.named = room.named;
    r.maxPlayers = room.options().maxPlayers;
    r.members = static_cast<int>(room.members().size());
    // A room whose actor numbers have run out cannot be joined whatever its size.
    r.open = room.options().open && (room.IsFull() || room.CanJoin());
    r.visible = room.options().visible;
    return r;
}

void RoomServerLobby::Housekeeping(Clock::time_point now) {
    for (const auto& answer : redis_->Poll(now)) Answered(answer);
    stats_.lobbyCommands = redis_->commandsSent();
}

void RoomServerLobby::RoomChanged(const ServerRoom& room, const std::string& usedToken) {
    redis_->Changed(Describe(room), usedToken);
}

void RoomServerLobby::RoomClosed(const ServerRoom& room) {
    redis_->Removed(ServerRoom::Folded(room.name()));
}

void RoomServerLobby::NameReleased(const std::string& folded) {
    redis_->Removed(folded);
}

bool RoomServerLobby::SearchUnderWay(ClientSession& s, MessageType asked) {
    if (s.lobbyTicket == 0) return false;
    RefuseRequest(s, asked, "a search is under way");
    return true;
}

// The refusal answers in the kind of the request it refuses.
void RoomServerLobby::RefuseRequest(ClientSession& s, MessageType asked, const std::string& why) {
    if (asked == MessageType::JoinRandomRoom) {
        JoinRandomFailed f;
        f.code = ErrorCode::RateLimited, f.message = why;
        server_.Tell(s, f);
    } else if (asked == MessageType::CreateRoom) {
        CreateRoomFailed f;
        f.code = ErrorCode::RateLimited, f.message = why;
        server_.Tell(s, f);
    } else {
        JoinRoomFailed f;
        f.code = ErrorCode::RateLimited, f.message = why;
        server_.Tell(s, f);
    }
}

bool RoomServerLobby::JoinRandom(ClientSession& s) {
    const auto now = Clock::now();
    if (!s.TakeLobbyToken(now, settings_.lobbyRequestsPerSecond, settings_.lobbyRequestBurst)) {
        ++stats_.refused;
        JoinRandomFailed f;
        f.code = ErrorCode::RateLimited;
        f.message = "too many searches; try again in a moment";
        server_.Tell(s, f);
        return true;
    }
    if (!redis_->available()) return false;
    s.lobbyTicket = redis_->ClaimRandom(now);
    searches_[s.lobbyTicket] = Search{MessageType::JoinRandomRoom, s.id(), {}, {}};
    return true;
}

bool RoomServerLobby::FinishJoinRandom(ClientSession& s, const RedisLobby::Claim& c) {
    using Outcome = RedisLobby::Claim::Outcome;
    if (c.outcome == Outcome::Unavailable) return false;
    if (c.outcome == Outcome::NoRoom) {
        JoinRandomFailed f;
        f.code = ErrorCode::NoMatchFound;
        f.message = "no open room";
        server_.Tell(s, f);
        return true;
    }
    if (c.server != redis_->serverId()) {
        ++stats_.redirected;
        server_.Tell(s, Redirect{c.server, c.token});
        return true;
    }
    ServerRoom* room = server_.FindRoom(c.folded);
    if (room && room->CanJoin()) {
        server_.JoinHere(s, *room, c.token);
        return true;
    }
    // Redis offered a room of ours that is gone or full here: say so and look again locally.
    if (room)
        server_.Recheck(*room, c.token);
    else
        redis_->Removed(c.folded);
    return false;
}

bool RoomServerLobby::JoinNamed(ClientSession& s, const std::string& name, const RoomOptions& options,
                                bool createOnly) {
    const auto now = Clock::now();
    if (!s.TakeLobbyToken(now, settings_.lobbyRequestsPerSecond, settings_.lobbyRequestBurst)) {
        ++stats_.refused;
        RefuseRequest(s, createOnly ? MessageType::CreateRoom : MessageType::JoinOrCreateRoom,
                      "too many requests; try again in a moment");
        return true;
    }
    if (!redis_->available()) return false;
    s.lobbyTicket = redis_->ClaimNamed(now, ServerRoom::Folded(name), options.maxPlayers, createOnly);
    searches_[s.lobbyTicket] =
        Search{createOnly ? MessageType::CreateRoom : MessageType::JoinOrCreateRoom, s.id(), name, options};
    return true;
}

bool RoomServerLobby::FinishJoinNamed(ClientSession& s, const std::string& name, const RoomOptions& options,
                                      bool createOnly, const RedisLobby::Claim& c) {
    auto fail = [&](ErrorCode code, const std::string& why) {
        if (createOnly) {
            CreateRoomFailed f;
            f.code = code, f.message = why;
            server_.Tell(s, f);
        } else {
            JoinRoomFailed f;
            f.code = code, f.message = why;
            server_.Tell(s, f);
        }
        return true;
    };
    const std::string folded = ServerRoom::Folded(name);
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
    if (c.server != redis_->serverId()) {
        ++stats_.redirected;
        server_.Tell(s, Redirect{c.server, c.token});
        return true;
    }
    if (ServerRoom* room = server_.FindRoom(folded)) {
        // Ours already (made while Redis was away, or the lobby's record of it was lost).
        if (createOnly) return fail(ErrorCode::RoomExists, "a room of that name exists");
        if (room->CanJoin()) {
            server_.JoinHere(s, *room, c.token);
        } else {
            server_.Recheck(*room, c.token);
            fail(room->options().open ? ErrorCode::RoomFull : ErrorCode::RoomClosed,
                 room->options().open ? "the room is full" : "the room is closed");
        }
        return true;
    }
    if (c.outcome == Outcome::Join) {
        // The lobby places the room here but this server no longer holds it.
        redis_->Removed(folded);
        return fail(ErrorCode::NoMatchFound, "the room is gone");
    }
    server_.CreateHere(s, name, options, !createOnly, c.token);
    return true;
}

bool RoomServerLobby::TakeReservation(ClientSession& s, const std::string& token) {
    if (!redis_->available()) return false;
    s.lobbyTicket = redis_->TakeReservation(Clock::now(), token);
    searches_[s.lobbyTicket] = Search{MessageType::JoinReserved, s.id(), token, {}};
    return true;
}

void RoomServerLobby::Answered(const RedisLobby::Answer& answer) {
    if (answer.kind == RedisLobby::Answer::Kind::Handoff) return HandOff(answer.claim);
    auto found = searches_.find(answer.ticket);
    if (found == searches_.end()) return;
    const Search search = std::move(found->second);
    searches_.erase(found);
    ClientSession* s = server_.FindSession(search.session);
    if (!s || s->lobbyTicket != answer.ticket || s->closing || s->room) {
        // The asker left while the lobby was answering.
        if (s && s->lobbyTicket == answer.ticket) s->lobbyTicket = 0;
        if (answer.kind == RedisLobby::Answer::Kind::Claim) redis_->Release(answer.claim);
        return;
    }
    s->lobbyTicket = 0;
    switch (search.asked) {
        case MessageType::JoinRandomRoom:
            if (!FinishJoinRandom(*s, answer.claim)) server_.MatchLocally(*s, search.asked, {}, {});
            break;
        case MessageType::CreateRoom:
            if (!FinishJoinNamed(*s, search.name, search.options, true, answer.claim))
                server_.MatchLocally(*s, search.asked, search.name, search.options);
            break;
        case MessageType::JoinOrCreateRoom:
            if (!FinishJoinNamed(*s, search.name, search.options, false, answer.claim))
                server_.MatchLocally(*s, search.asked, search.name, search.options);
            break;
        default:
            server_.JoinReservedHere(*s, search.name, answer.reservedRoom);
            break;
    }
}

void RoomServerLobby::HandOff(const RedisLobby::Claim& c) {
    // Two servers made a room of one friend code while Redis was away; the code is the other's,
    // and a place there is kept for the one player waiting here: the friends meet in one room.
    ServerRoom* room = server_.FindRoom(c.folded);
    if (!room || room->members().size() != 1) return;
    ClientSession& waiting = *room->members().front();
    if (waiting.handedOn || waiting.closing) return;
    waiting.handedOn = true;
    ++stats_.redirected;
    Log::Info("lobby: the friend code \"" + room->name() + "\" is " + c.server +
              "'s: its waiting player goes there");
    server_.Tell(waiting, Redirect{c.server, c.token});
}

}  // namespace net
