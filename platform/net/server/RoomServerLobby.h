// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/net/Protocol.h"
#include "platform/net/server/ServerSettings.h"

namespace net {

class ClientSession;
class RedisLobby;
class ServerRoom;
struct LobbyRoom;
struct RedisLobbyAnswer;
struct RedisLobbyClaim;
struct ServerStats;

// The room server's side of the lobby it shares with other servers through Redis (--redis): what
// it publishes of its rooms, and matching that may send a joiner to another server. Nothing here
// waits for Redis: a search asks the lobby thread and is finished when its answer comes back,
// while every room goes on. Each matcher returns false when the lobby cannot answer now, and the
// server matches locally.
class RoomServerLobby {
public:
    using Clock = std::chrono::steady_clock;

    // What the lobby does on the room server it belongs to.
    class Server {
    public:
        virtual ClientSession* FindSession(std::uint32_t id) = 0;
        virtual ServerRoom* FindRoom(const std::string& folded) = 0;
        virtual void Tell(ClientSession& s, const Message& message) = 0;
        // A place the lobby claimed in one of this server's rooms.
        virtual void JoinHere(ClientSession& s, ServerRoom& room, const std::string& usedToken) = 0;
        // A named room the lobby placed on this server.
        virtual void CreateHere(ClientSession& s, const std::string& name, const RoomOptions& options,
                                bool failAsJoin, const std::string& usedToken) = 0;
        // The room's place in matching is looked at again (the lobby offered it, and it was not joinable).
        virtual void Recheck(ServerRoom& room, const std::string& usedToken) = 0;
        // The lobby did not answer in time: the search is matched on this server alone.
        virtual void MatchLocally(ClientSession& s, MessageType asked, const std::string& name,
                                  const RoomOptions& options) = 0;
        // The lobby's answer to a reservation: the room it is for (empty if the place is not held).
        virtual void JoinReservedHere(ClientSession& s, const std::string& token,
                                      const std::string& folded) = 0;

    protected:
        ~Server() = default;
    };

    RoomServerLobby(Server& server, const ServerSettings& settings, ServerStats& stats);
    ~RoomServerLobby();
    RoomServerLobby(const RoomServerLobby&) = delete;
    RoomServerLobby& operator=(const RoomServerLobby&) = delete;

    // Registers this server, bound on `port`, before any client can ask for a room; false (and why)
    // when the settings do not say where clients reach it.
    bool Start(std::uint16_t port, std::string* error);
    // Leaves the lobby (the server stops).
    void Leave();
    // Where other servers of the lobby send clients to this one.
    const std::string& serverId() const;
    // Searches waiting for Redis: the loop looks again soon rather than sleeping.
    bool waiting() const;
    // The rooms of the whole lobby, while Redis answers.
    std::optional<std::int32_t> RoomsInUse() const;
    // Picks up the lobby thread's answers and finishes the searches they answer.
    void Housekeeping(Clock::time_point now);

    void RoomChanged(const ServerRoom& room, const std::string& usedToken);
    void RoomClosed(const ServerRoom& room);
    // A name this server claimed and could not make a room of goes back.
    void NameReleased(const std::string& folded);

    // A search of this client is waiting for the lobby's answer: it is told so, in the kind of
    // the request `asked`.
    bool SearchUnderWay(ClientSession& s, MessageType asked);
    bool JoinRandom(ClientSession& s);
    bool JoinNamed(ClientSession& s, const std::string& name, const RoomOptions& options, bool createOnly);
    bool TakeReservation(ClientSession& s, const std::string& token);

private:
    void RefuseRequest(ClientSession& s, MessageType asked, const std::string& why);
    void Answered(const RedisLobbyAnswer& answer);
    bool FinishJoinRandom(ClientSession& s, const RedisLobbyClaim& c);
    bool FinishJoinNamed(ClientSession& s, const std::string& name, const RoomOptions& options,
                         bool createOnly, const RedisLobbyClaim& c);
    void HandOff(const RedisLobbyClaim& c);
    LobbyRoom Describe(const ServerRoom& room) const;

    Server& server_;
    const ServerSettings& settings_;
    ServerStats& stats_;
    std::unique_ptr<RedisLobby> redis_;
    // Searches waiting for the lobby's answer, by its ticket.
    struct Search {
        MessageType asked = MessageType::JoinRandomRoom;
        std::uint32_t session = 0;
        std::string name;  // a named room's, or the reservation's token
        RoomOptions options;
    };
    std::unordered_map<std::uint64_t, Search> searches_;
};

}  // namespace net
