// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/redis/RedisConnection.h"

namespace net {

// What the lobby knows of one room of this server.
struct LobbyRoom {
    std::string folded;  // the name folded to lower case, as the server keys its rooms
    bool named = false;  // joined by name (a friend code); random rooms' made-up names are not registered
    int maxPlayers = 2;
    int members = 0;
    bool open = true;
    bool visible = true;
};

// A claimed place: the room and the server holding it.
struct RedisLobbyClaim {
    enum class Outcome { Join, Create, NoRoom, Exists, Full, Closed, Unavailable };
    Outcome outcome = Outcome::Unavailable;
    std::string folded;  // the room's name on its server
    std::string server;  // its server id (address)
    std::string token;   // the reservation
};

// What the lobby thread has to tell the relay loop.
struct RedisLobbyAnswer {
    enum class Kind {
        Claim,        // to a claim (`claim`); Unavailable when Redis did not answer in time
        Reservation,  // to TakeReservation (`reservedRoom`, empty if the place is not held)
        Handoff,      // a room of ours holds a friend code another server's room had first: its
                      // waiting player goes there (`claim.folded` ours, `claim.server`, `claim.token`)
    };
    Kind kind = Kind::Claim;
    std::uint64_t ticket = 0;
    RedisLobbyClaim claim;
    std::string reservedRoom;
};

// The lobby that several room servers share in Redis. Each server process registers itself under
// its address with an epoch of its own (drawn at start) and a heartbeat that expires, and
// publishes its rooms; joins are claimed atomically by Lua scripts, so an open place goes to
// exactly one joiner whichever server asks. A claim on another server's room comes with a
// reservation that the joiner hands to that server on arrival.
//
// In Redis, under a prefix of the game and version:
//   server:<id>   "<epoch>:<room count>", expiring unless heartbeats renew it
//   servers       every server id seen; the dead are swept by the others' heartbeats
//   rooms:<id>    the rooms of one server
//   room:<m>      one room (m is "<server id>|<folded name>"): server, epoch, places, members, flags
//   resv:<m>      the reservations held on a room, each with its expiry
//   token:<t>     which room reservation t is for, expiring with it
//   open          the rooms random matchmaking may join, oldest first
//   name:<n>      the room a name (a friend code) belongs to
//
// Redis is never called from the thread that relays rooms. The lobby runs its own thread with
// one connection; the relay loop hands it room changes (coalesced per room, so a stalled Redis
// costs a map entry a room, never a queue) and claims, and picks the answers up when it next
// looks. What Redis should hold of this server is a copy the loop keeps here (the mirror): the
// lobby thread re-publishes all of it whenever it cannot be sure Redis still has it (a heartbeat
// or a change that failed, timed out or found the server unknown), so no single lost reply can
// leave Redis without a room. Every script carries a deadline in Redis's clock: one that Redis
// reads only after the sender gave up on it (buffered while Redis was stopped) does nothing.
class RedisLobby {
public:
    using Clock = std::chrono::steady_clock;
    struct Settings {
        std::string redisHost = "127.0.0.1";
        std::uint16_t redisPort = 6379;
        std::string serverId;  // the address clients reach this server on (--advertise)
        std::string prefix;    // keys of one game and version
        int heartbeatMs = 1'000;
        int heartbeatTtlMs = 3'000;
        int reservationMs = 10'000;
        int timeoutMs = 500;  // a Redis command, and what a join waits for the lobby's answer
    };

    using Claim = RedisLobbyClaim;
    using Answer = RedisLobbyAnswer;

    explicit RedisLobby(Settings settings);
    // Stops the lobby thread (without leaving the lobby; see Leave).
    ~RedisLobby();
    RedisLobby(const RedisLobby&) = delete;
    RedisLobby& operator=(const RedisLobby&) = delete;

    const std::string& serverId() const { return settings_.serverId; }
    // This process's identity in the lobby.
    const std::string& epoch() const { return epoch_; }

    // --- From the relay loop; nothing here waits for Redis. ---

    // Redis answers and the lobby is worth asking; false while it is gone or slow (the server
    // matches locally).
    bool available() const;
    // Waits until the first registration is done or failed (at start, before serving anyone).
    bool WaitRegistered(int maxMs);
    // Looks at the lobby thread's progress: logs when Redis goes and comes back (once each),
    // gives up on claims waiting longer than the time-out (they answer Unavailable) and returns
    // every answer due.
    std::vector<Answer> Poll(Clock::time_point now);
    // Claims not answered yet: the loop looks again soon rather than sleeping.
    bool waiting() const { return !asked_.empty(); }

    void Changed(const LobbyRoom& room, const std::string& usedToken = {});
    void Removed(const std::string& folded);
    // Each returns the ticket its answer will carry.
    std::uint64_t ClaimRandom(Clock::time_point now);
    // A named room: a reservation in it, or the right to create it here. `createOnly`: only the
    // latter (a create of a named room); an existing room answers Exists.
    std::uint64_t ClaimNamed(Clock::time_point now, const std::string& folded, int maxPlayers,
                             bool createOnly);
    // The room a reservation handed to a client is for, if it is one of this server's and still
    // held. The place stays held until the join's Changed drops the token.
    std::uint64_t TakeReservation(Clock::time_point now, const std::string& token);
    // A claim whose asker is gone: what it made in Redis for nothing is undone.
    void Release(const Claim& claim);

    // Rooms in use over every live server; nothing while Redis has not answered a heartbeat.
    std::optional<int> roomsInUse() const;
    // The server stops: it and its rooms leave the lobby now, not when the heartbeat runs out.
    // Waits at most a time-out or two; the lobby thread is stopped after it.
    void Leave();

    std::int64_t commandsSent() const { return commandsSent_.load(std::memory_order_relaxed); }

private:
    struct Request {
        enum class Kind { Random, Named, Reservation } kind = Kind::Random;
        std::uint64_t ticket = 0;
        Clock::time_point deadline;
        std::string folded;  // Named: the name; Reservation: the token
        int maxPlayers = 0;
        bool createOnly = false;
    };
    struct Pending {
        std::vector<std::string> usedTokens;
    };

    // --- The lobby thread. ---
    void Run();
    void Serve(Request& request);
    bool Heartbeat();
    bool Register();
    bool PublishChanges();
    void LeaveNow();
    // Reads Redis's clock to turn the loop's deadlines into Redis's.
    bool SyncClock();
    std::string RedisDeadline(Clock::time_point at) const;
    std::string Deadline() const;  // a command sent now
    // Runs a script; false unless Redis answered it in time and knew this server. A failure
    // makes a registration due (Redis may have run it or not); with `needsRegistration`, so does
    // an answer that Redis did not know this process or read the script too late. `reply` gets
    // the answer's elements after the status and Redis's time, `outcome` the status.
    bool Run(redis::RedisScript& script, std::vector<std::string> args, std::vector<redis::RedisReply>* reply,
             bool needsRegistration = true, std::string* outcome = nullptr);
    void Answered(bool ok);
    void Deliver(Answer answer);
    std::vector<std::string> RoomArgs(const LobbyRoom& room) const;

    struct Scripts;
    Settings settings_;
    std::string epoch_;
    std::unique_ptr<Scripts> scripts_;

    // The loop's side.
    std::unordered_map<std::uint64_t, Clock::time_point> asked_;  // ticket -> when to give up
    std::uint64_t nextTicket_ = 1;
    bool reportedDown_ = false;

    // Shared with the lobby thread, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable registeredOrFailed_;
    std::unordered_map<std::string, LobbyRoom> mirror_;  // every room of this server
    std::unordered_map<std::string, Pending> changed_;   // rooms to publish (or drop) again
    std::deque<Request> requests_;
    std::vector<Answer> answers_;
    std::string failure_;  // why Redis is not answering
    bool stop_ = false;
    bool leave_ = false;
    bool firstRegistration_ = false;  // done or failed once
    std::optional<int> roomsInUse_;

    // Lobby thread only.
    redis::RedisConnection redis_;
    bool registerDue_ = true;
    unsigned clockGeneration_ = 0;
    std::int64_t redisClockOffsetMs_ = 0;  // Redis's time less ours, as last measured
    std::uint64_t mark_ = 0;               // the registration now under way or last done
    Clock::time_point nextHeartbeat_{};

    std::atomic<bool> up_{false};               // the last command was answered in time
    std::atomic<std::int64_t> busySinceMs_{0};  // a command under way since (0: none)
    std::atomic<std::int64_t> commandsSent_{0};
    std::thread thread_;
};

}  // namespace net
