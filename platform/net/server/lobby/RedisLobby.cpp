// SPDX-License-Identifier: MIT
#include "platform/net/server/lobby/RedisLobby.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/engine/Log.h"

namespace net {
namespace {

using engine::Log;
using redis::RedisReply;
using redis::RedisScript;

// Shared by every script. ARGV: prefix, deadline (Redis's milliseconds), server id, epoch, then
// the script's own. Time is Redis's own, so servers whose clocks differ agree on when a
// reservation expires. Every answer is {status, Redis's time, ...}.
const char* PRELUDE = R"lua(
local P, DEADLINE, SID, EPOCH = ARGV[1], tonumber(ARGV[2]), ARGV[3], ARGV[4]
local function now_ms()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local NOW = now_ms()
-- Read only after its sender gave up on it (it waited in a stopped Redis's buffer): nothing.
if NOW > DEADLINE then return {'stale', NOW} end
local function epoch_of(srv)
  local v = redis.call('GET', P .. 'server:' .. srv)
  if not v then return false end
  return string.match(v, '^([^:]*)')
end
local function registered() return epoch_of(SID) == EPOCH end
-- Alive: the room's server has a live heartbeat from the very process that made the room.
local function live(m)
  local f = redis.call('HMGET', P .. 'room:' .. m, 'srv', 'ep')
  if not f[1] or not f[2] then return false, nil end
  return epoch_of(f[1]) == f[2], f[1]
end
-- A room leaves with its friend code, its reservations and its place in random matchmaking.
local function drop(m)
  local key = P .. 'room:' .. m
  local f = redis.call('HMGET', key, 'name', 'srv')
  if f[1] and redis.call('GET', P .. 'name:' .. f[1]) == m then redis.call('DEL', P .. 'name:' .. f[1]) end
  if f[2] then redis.call('SREM', P .. 'rooms:' .. f[2], m) end
  for _, t in ipairs(redis.call('ZRANGE', P .. 'resv:' .. m, 0, -1)) do redis.call('DEL', P .. 'token:' .. t) end
  redis.call('ZREM', P .. 'open', m)
  redis.call('DEL', key, P .. 'resv:' .. m)
end
-- Every room held under a server's address; with `keep`, those of that epoch stay.
local function forget_server(srv, keep)
  for _, m in ipairs(redis.call('SMEMBERS', P .. 'rooms:' .. srv)) do
    if not keep or redis.call('HGET', P .. 'room:' .. m, 'ep') ~= keep then drop(m) end
  end
  if not keep then redis.call('DEL', P .. 'rooms:' .. srv) end
end
-- Places left: the room's size less its members and the reservations not yet expired.
local function free(m)
  local key = P .. 'room:' .. m
  redis.call('ZREMRANGEBYSCORE', P .. 'resv:' .. m, '-inf', NOW)
  local max = tonumber(redis.call('HGET', key, 'max') or '0')
  local members = tonumber(redis.call('HGET', key, 'members') or '0')
  return max - members - redis.call('ZCARD', P .. 'resv:' .. m)
end
-- A room is offered to random matchmaking exactly while it is visible, open and has a place.
local function offer(m)
  local key = P .. 'room:' .. m
  if redis.call('HGET', key, 'random') == '1' and free(m) > 0 then
    redis.call('ZADD', P .. 'open', redis.call('HGET', key, 'seq'), m)
  else
    redis.call('ZREM', P .. 'open', m)
  end
end
local function reserve(m, token, ttl)
  redis.call('ZADD', P .. 'resv:' .. m, NOW + tonumber(ttl), token)
  redis.call('SET', P .. 'token:' .. token, m, 'PX', ttl)
end
local function beat(count, ttl)
  redis.call('SET', P .. 'server:' .. SID, EPOCH .. ':' .. count, 'PX', ttl)
  redis.call('SADD', P .. 'servers', SID)
end
-- One room of this server as it is now. `used`: reservations its joins used up (comma-separated).
-- A friend code whose live room is elsewhere stays with that room (both servers made it while
-- Redis was away); with `handoff` (a token) and one waiting player here, a place there is
-- reserved for that player, and {folded, server, token} returned.
local function publish(folded, name, max, members, open, visible, used, handoff, mark, resv_ms)
  local m = SID .. '|' .. folded
  local key = P .. 'room:' .. m
  if redis.call('HGET', key, 'ep') ~= EPOCH then
    if redis.call('EXISTS', key) == 1 then drop(m) end
    redis.call('HSET', key, 'seq', redis.call('INCR', P .. 'seq'), 'srv', SID, 'ep', EPOCH)
  end
  redis.call('SADD', P .. 'rooms:' .. SID, m)
  local random = (open == '1' and visible == '1') and '1' or '0'
  redis.call('HSET', key, 'max', max, 'members', members, 'open', open, 'random', random, 'mark', mark)
  for t in string.gmatch(used, '[^,]+') do
    redis.call('ZREM', P .. 'resv:' .. m, t)
    redis.call('DEL', P .. 'token:' .. t)
  end
  local handed = false
  if name ~= '' then
    redis.call('HSET', key, 'name', name)
    local nkey = P .. 'name:' .. name
    local holder = redis.call('GET', nkey)
    if holder and holder ~= m then
      local alive, srv = live(holder)
      if not alive then
        drop(holder)
        holder = false
      elseif handoff ~= '' and tonumber(members) == 1 and
             redis.call('HGET', P .. 'room:' .. holder, 'open') == '1' and free(holder) > 0 then
        reserve(holder, handoff, resv_ms)
        offer(holder)
        handed = {folded, srv, handoff}
      end
    end
    if not holder or holder == m then redis.call('SET', nkey, m) end
  end
  offer(m)
  return handed
end
)lua";

// ARGV 5..: room count, time to live (ms). Renews this process's heartbeat and sweeps the servers
// whose heartbeat ran out, with everything they held; the rooms of every live server. A server
// Redis does not know as this process (new, swept, a Redis that lost its data, or an older
// process under the same address) is told so and nothing is written: it registers again.
const char* HEARTBEAT = R"lua(
if not registered() then return {'unknown', NOW} end
beat(ARGV[5], ARGV[6])
local total = 0
for _, s in ipairs(redis.call('SMEMBERS', P .. 'servers')) do
  local v = redis.call('GET', P .. 'server:' .. s)
  if v then
    total = total + tonumber(string.match(v, ':(%d+)$') or '0')
  else
    forget_server(s, false)
    redis.call('SREM', P .. 'servers', s)
  end
end
return {'ok', NOW, total}
)lua";

// ARGV 5..: room count, time to live, first slice, last slice, mark, reservation ms, then per
// room: folded, name, max, members, open, visible, used tokens, handoff token. Everything this
// server holds, in slices: the first drops what an older process left under this address and
// renews the heartbeat; the last drops this server's rooms the registration did not name.
const char* REGISTER = R"lua(
if ARGV[7] == '1' then
  forget_server(SID, EPOCH)
  beat(ARGV[5], ARGV[6])
elseif not registered() then
  return {'unknown', NOW}
end
local out = {'ok', NOW}
for i = 11, #ARGV, 8 do
  local h = publish(ARGV[i], ARGV[i + 1], ARGV[i + 2], ARGV[i + 3], ARGV[i + 4], ARGV[i + 5], ARGV[i + 6],
                    ARGV[i + 7], ARGV[9], ARGV[10])
  if h then
    for _, x in ipairs(h) do out[#out + 1] = x end
  end
end
if ARGV[8] == '1' then
  for _, m in ipairs(redis.call('SMEMBERS', P .. 'rooms:' .. SID)) do
    if redis.call('HGET', P .. 'room:' .. m, 'mark') ~= ARGV[9] then drop(m) end
  end
end
return out
)lua";

// ARGV 5..: mark, then per room: 'p' (publish) or 'r' (remove), folded, name, max, members,
// open, visible, used tokens.
const char* CHANGES = R"lua(
if not registered() then return {'unknown', NOW} end
for i = 6, #ARGV, 8 do
  if ARGV[i] == 'r' then
    local m = SID .. '|' .. ARGV[i + 1]
    if redis.call('HGET', P .. 'room:' .. m, 'srv') == SID then drop(m) end
  else
    publish(ARGV[i + 1], ARGV[i + 2], ARGV[i + 3], ARGV[i + 4], ARGV[i + 5], ARGV[i + 6], ARGV[i + 7], '',
            ARGV[5], '0')
  end
end
return {'ok', NOW}
)lua";

// The server stops: it and its rooms leave, if Redis still knows it as this process.
const char* LEAVE = R"lua(
if registered() then
  forget_server(SID, false)
  redis.call('DEL', P .. 'server:' .. SID)
  redis.call('SREM', P .. 'servers', SID)
end
return {'ok', NOW}
)lua";

// ARGV 5..: token, reservation ms. The oldest live room with a place, reserved.
const char* CLAIM_RANDOM = R"lua(
for i = 1, 64 do
  local m = redis.call('ZRANGE', P .. 'open', 0, 0)[1]
  if not m then return {'none', NOW} end
  local alive, srv = live(m)
  if not alive then
    drop(m)
  elseif free(m) <= 0 then
    redis.call('ZREM', P .. 'open', m)
  else
    reserve(m, ARGV[5], ARGV[6])
    offer(m)
    return {'join', NOW, m, srv}
  end
end
return {'none', NOW}
)lua";

// ARGV 5..: folded name, token, reservation ms, max players, create only, mark.
// {'join', member, server}, {'create', member, server}, or {'exists'|'full'|'closed'} (after the
// status and the time).
const char* CLAIM_NAMED = R"lua(
local nkey = P .. 'name:' .. ARGV[5]
local m = redis.call('GET', nkey)
if m and not live(m) then
  drop(m)
  redis.call('DEL', nkey)
  m = false
end
if m then
  if ARGV[9] == '1' then return {'exists', NOW} end
  local key = P .. 'room:' .. m
  if redis.call('HGET', key, 'open') ~= '1' then return {'closed', NOW} end
  if free(m) <= 0 then return {'full', NOW} end
  reserve(m, ARGV[6], ARGV[7])
  offer(m)
  return {'join', NOW, m, redis.call('HGET', key, 'srv')}
end
if not registered() then return {'unknown', NOW} end
m = SID .. '|' .. ARGV[5]
local key = P .. 'room:' .. m
if redis.call('EXISTS', key) == 1 then drop(m) end
redis.call('HSET', key, 'seq', redis.call('INCR', P .. 'seq'), 'srv', SID, 'ep', EPOCH, 'name', ARGV[5],
           'max', ARGV[8], 'members', 0, 'open', '1', 'random', '0', 'mark', ARGV[10])
redis.call('SADD', P .. 'rooms:' .. SID, m)
redis.call('SET', nkey, m)
reserve(m, ARGV[6], ARGV[7])
return {'create', NOW, m, SID}
)lua";

// ARGV 5..: token. The member the reservation is for, if it is this process's room and has not
// expired. A token works once.
const char* TAKE_RESERVATION = R"lua(
local tkey = P .. 'token:' .. ARGV[5]
local m = redis.call('GET', tkey)
if not m then return {'gone', NOW} end
local f = redis.call('HMGET', P .. 'room:' .. m, 'srv', 'ep')
if f[1] ~= SID or f[2] ~= EPOCH then return {'gone', NOW} end
redis.call('DEL', tkey)
local expiry = redis.call('ZSCORE', P .. 'resv:' .. m, ARGV[5])
if not expiry or tonumber(expiry) < NOW then return {'gone', NOW} end
return {'ok', NOW, m}
)lua";

RedisScript Script(const char* body) {
    return RedisScript(std::string(PRELUDE) + body);
}

std::string NewToken() {
    // Whoever holds a token takes the place, so it is not guessable.
    thread_local std::random_device device;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    return text;
}

std::int64_t SteadyMs(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// "server|name": the part after the server id, which holds no '|' of its own (an address).
std::string NameOf(const std::string& member, const std::string& server) {
    if (member.size() <= server.size() + 1 || member.compare(0, server.size(), server) != 0 ||
        member[server.size()] != '|')
        return {};
    return member.substr(server.size() + 1);
}

// Rooms a script carries at most: one answer never has to hold thousands of them.
constexpr std::size_t SLICE = 256;

}  // namespace

struct RedisLobby::Scripts {
    RedisScript heartbeat = Script(HEARTBEAT);
    RedisScript registration = Script(REGISTER);
    RedisScript changes = Script(CHANGES);
    RedisScript leave = Script(LEAVE);
    RedisScript claimRandom = Script(CLAIM_RANDOM);
    RedisScript claimNamed = Script(CLAIM_NAMED);
    RedisScript takeReservation = Script(TAKE_RESERVATION);
};

RedisLobby::RedisLobby(Settings settings)
    : settings_(std::move(settings)),
      epoch_(NewToken().substr(0, 16)),
      scripts_(std::make_unique<Scripts>()),
      redis_(redis::RedisConnection::Settings{settings_.redisHost, settings_.redisPort, "lobby", 200,
                                              settings_.timeoutMs, std::min(250, settings_.heartbeatMs),
                                              // A Redis that is back is found within a heartbeat.
                                              std::max(250, settings_.heartbeatMs), false}) {
    thread_ = std::thread([this] { Run(); });
}

RedisLobby::~RedisLobby() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// ---- The relay loop's side ----

bool RedisLobby::available() const {
    if (!up_.load(std::memory_order_acquire)) return false;
    // A command under way for longer than a time-out: Redis is slow, which is as good as gone.
    const std::int64_t busy = busySinceMs_.load(std::memory_order_relaxed);
    return busy == 0 || SteadyMs(Clock::now()) - busy <= settings_.timeoutMs;
}

bool RedisLobby::WaitRegistered(int maxMs) {
    std::unique_lock lock(mutex_);
    registeredOrFailed_.wait_for(lock, std::chrono::milliseconds(maxMs), [&] { return firstRegistration_; });
    return up_.load();
}

std::vector<RedisLobby::Answer> RedisLobby::Poll(Clock::time_point now) {
    std::vector<Answer> answers;
    std::string failure;
    bool tried = false;
    {
        std::lock_guard lock(mutex_);
        answers.swap(answers_);
        failure = failure_;
        tried = firstRegistration_;
    }
    std::vector<Answer> out;
    out.reserve(answers.size());
    for (auto& a : answers) {
        if (a.kind != Answer::Kind::Handoff && asked_.erase(a.ticket) == 0) {
            // Too late: the asker was answered locally already.
            if (a.kind == Answer::Kind::Claim) Release(a.claim);
            continue;
        }
        out.push_back(std::move(a));
    }
    for (auto it = asked_.begin(); it != asked_.end();) {
        if (now < it->second) {
            ++it;
            continue;
        }
        // No answer within the time-out: this one, and every search until Redis answers again, is
        // matched locally.
        Answer a;
        a.ticket = it->first;
        out.push_back(std::move(a));
        it = asked_.erase(it);
        up_.store(false, std::memory_order_release);
        if (failure.empty()) failure = "no answer within " + std::to_string(settings_.timeoutMs) + " ms";
    }
    const bool up = available();
    if (up == !reportedDown_ || (!up && !tried)) return out;
    const std::string where = settings_.redisHost + ":" + std::to_string(settings_.redisPort);
    if (!up) {
        if (failure.empty()) failure = "no answer within " + std::to_string(settings_.timeoutMs) + " ms";
        Log::Error("lobby: Redis at " + where + " does not answer (" + failure +
                   "); matching locally until it does");
        reportedDown_ = true;
    } else {
        Log::Info("lobby: Redis at " + where + " is back");
        reportedDown_ = false;
    }
    return out;
}

void RedisLobby::Changed(const LobbyRoom& room, const std::string& usedToken) {
    {
        std::lock_guard lock(mutex_);
        mirror_[room.folded] = room;
        auto& pending = changed_[room.folded];
        if (!usedToken.empty()) pending.usedTokens.push_back(usedToken);
    }
    wake_.notify_one();
}

void RedisLobby::Removed(const std::string& folded) {
    {
        std::lock_guard lock(mutex_);
        mirror_.erase(folded);
        changed_[folded];
    }
    wake_.notify_one();
}

std::uint64_t RedisLobby::ClaimRandom(Clock::time_point now) {
    Request r;
    r.kind = Request::Kind::Random;
    r.ticket = nextTicket_++;
    r.deadline = now + std::chrono::milliseconds(settings_.timeoutMs);
    asked_[r.ticket] = r.deadline;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(r));
    }
    wake_.notify_one();
    return nextTicket_ - 1;
}

std::uint64_t RedisLobby::ClaimNamed(Clock::time_point now, const std::string& folded, int maxPlayers,
                                     bool createOnly) {
    Request r;
    r.kind = Request::Kind::Named;
    r.ticket = nextTicket_++;
    r.deadline = now + std::chrono::milliseconds(settings_.timeoutMs);
    r.folded = folded;
    r.maxPlayers = maxPlayers;
    r.createOnly = createOnly;
    asked_[r.ticket] = r.deadline;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(r));
    }
    wake_.notify_one();
    return nextTicket_ - 1;
}

std::uint64_t RedisLobby::TakeReservation(Clock::time_point now, const std::string& token) {
    Request r;
    r.kind = Request::Kind::Reservation;
    r.ticket = nextTicket_++;
    r.deadline = now + std::chrono::milliseconds(settings_.timeoutMs);
    r.folded = token;
    asked_[r.ticket] = r.deadline;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(r));
    }
    wake_.notify_one();
    return nextTicket_ - 1;
}

void RedisLobby::Release(const Claim& claim) {
    // A room record made for a create that never happened here goes; a reservation in another
    // room runs out by itself.
    if (claim.outcome != Claim::Outcome::Create || claim.server != settings_.serverId) return;
    {
        std::lock_guard lock(mutex_);
        if (mirror_.count(claim.folded)) return;
        changed_[claim.folded];
    }
    wake_.notify_one();
}

std::optional<int> RedisLobby::roomsInUse() const {
    std::lock_guard lock(mutex_);
    return roomsInUse_;
}

void RedisLobby::Leave() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        leave_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// ---- The lobby thread ----

void RedisLobby::Run() {
    Clock::time_point retryAt{};
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const auto now = Clock::now();
        const bool backingOff = !redis_.up() && now < redis_.nextAttempt();
        if (backingOff) {
            // Redis is not to be tried yet: whoever asks is answered at once (and matched locally).
            for (auto& r : requests_) {
                Answer a;
                a.kind =
                    r.kind == Request::Kind::Reservation ? Answer::Kind::Reservation : Answer::Kind::Claim;
                a.ticket = r.ticket;
                answers_.push_back(std::move(a));
            }
            requests_.clear();
            wake_.wait_until(lock, redis_.nextAttempt());
            continue;
        }
        const bool registerNow = registerDue_ && now >= retryAt;
        const bool heartbeatNow = !registerDue_ && now >= nextHeartbeat_;
        const bool changesNow = !registerDue_ && !changed_.empty();
        if (requests_.empty() && !registerNow && !heartbeatNow && !changesNow) {
            wake_.wait_until(lock, registerDue_ ? retryAt : nextHeartbeat_);
            continue;
        }
        std::deque<Request> requests;
        requests.swap(requests_);
        lock.unlock();
        // Searches first: a player waits for them.
        for (auto& r : requests) Serve(r);
        if (registerNow) {
            const bool first = !firstRegistration_;
            if (Register()) {
                nextHeartbeat_ = Clock::now();  // the whole service's room count, at once
            } else {
                retryAt = Clock::now() + std::chrono::milliseconds(std::min(250, settings_.heartbeatMs));
            }
            if (first) {
                std::lock_guard guard(mutex_);
                firstRegistration_ = true;
                registeredOrFailed_.notify_all();
            }
        } else if (changesNow) {
            PublishChanges();
        }
        if (heartbeatNow) {
            nextHeartbeat_ = Clock::now() + std::chrono::milliseconds(settings_.heartbeatMs);
            Heartbeat();
        }
        lock.lock();
    }
    const bool leave = leave_;
    lock.unlock();
    if (leave) LeaveNow();
}

bool RedisLobby::SyncClock() {
    if (!redis_.Ensure()) return false;
    if (clockGeneration_ == redis_.generation()) return true;
    const auto before = Clock::now();
    busySinceMs_.store(SteadyMs(before), std::memory_order_relaxed);
    const RedisReply r = redis_.Command({"TIME"});
    const auto after = Clock::now();
    busySinceMs_.store(0, std::memory_order_relaxed);
    if (r.kind != RedisReply::Kind::Array || r.elements.size() != 2) return false;
    const long long seconds = std::strtoll(r.elements[0].text.c_str(), nullptr, 10);
    const long long micros = std::strtoll(r.elements[1].text.c_str(), nullptr, 10);
    redisClockOffsetMs_ = seconds * 1000 + micros / 1000 - SteadyMs(before + (after - before) / 2);
    clockGeneration_ = redis_.generation();
    return true;
}

std::string RedisLobby::RedisDeadline(Clock::time_point at) const {
    // A little before the asker gives up, so an answer Redis sent in time is not thrown away.
    const int margin = std::min(50, settings_.timeoutMs / 4);
    return std::to_string(SteadyMs(at) - margin + redisClockOffsetMs_);
}

std::string RedisLobby::Deadline() const {
    return RedisDeadline(Clock::now() + std::chrono::milliseconds(settings_.timeoutMs));
}

void RedisLobby::Answered(bool ok) {
    up_.store(ok, std::memory_order_release);
    std::lock_guard lock(mutex_);
    if (ok)
        failure_.clear();
    else if (!redis_.lastFailure().empty())
        failure_ = redis_.lastFailure();
}

bool RedisLobby::Run(RedisScript& script, std::vector<std::string> args, std::vector<RedisReply>* reply,
                     bool needsRegistration, std::string* outcome) {
    if (!SyncClock()) {
        Answered(false);
        registerDue_ = true;
        return false;
    }
    // The deadline was written before the clock was known; fill it in now.
    if (args.size() > 1 && args[1].empty()) args[1] = Deadline();
    busySinceMs_.store(SteadyMs(Clock::now()), std::memory_order_relaxed);
    RedisReply r = redis_.Eval(script, args);
    busySinceMs_.store(0, std::memory_order_relaxed);
    commandsSent_.store(redis_.commandsSent(), std::memory_order_relaxed);
    if (r.kind != RedisReply::Kind::Array || r.elements.size() < 2) {
        if (!r.lost) Log::Error("lobby: Redis refused a script: " + r.text);
        Answered(!r.lost);
        registerDue_ = true;
        return false;
    }
    Answered(true);
    const std::string& status = r.elements[0].text;
    if (outcome) *outcome = status;
    if (status == "stale") {
        // Redis read it too late, and it did nothing; Redis's clock may have moved against ours:
        // measure again. What a heartbeat or a change did not do, a registration does.
        clockGeneration_ = 0;
        if (needsRegistration) registerDue_ = true;
        return false;
    }
    if (status == "unknown") {
        if (needsRegistration) registerDue_ = true;
        return false;
    }
    if (reply)
        reply->assign(std::make_move_iterator(r.elements.begin() + 2),
                      std::make_move_iterator(r.elements.end()));
    return true;
}

void RedisLobby::Deliver(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void RedisLobby::Serve(Request& request) {
    Answer a;
    a.ticket = request.ticket;
    a.kind = request.kind == Request::Kind::Reservation ? Answer::Kind::Reservation : Answer::Kind::Claim;
    Claim& c = a.claim;
    // One that waited behind other commands until Redis would no longer run it is not sent.
    const auto margin = std::chrono::milliseconds(std::min(50, settings_.timeoutMs / 4));
    if (Clock::now() + margin >= request.deadline || !SyncClock()) return Deliver(std::move(a));
    const std::string deadline = RedisDeadline(request.deadline);
    std::vector<RedisReply> reply;
    switch (request.kind) {
        case Request::Kind::Random: {
            c.token = NewToken();
            if (!Run(scripts_->claimRandom,
                     {settings_.prefix, deadline, settings_.serverId, epoch_, c.token,
                      std::to_string(settings_.reservationMs)},
                     &reply, false))
                break;
            if (reply.size() == 2) {
                c.outcome = Claim::Outcome::Join;
                c.server = reply[1].text;
                c.folded = NameOf(reply[0].text, c.server);
                if (c.folded.empty()) c.outcome = Claim::Outcome::Unavailable;
            } else {
                c.outcome = Claim::Outcome::NoRoom;
            }
            break;
        }
        case Request::Kind::Named: {
            c.token = NewToken();
            std::string what;
            if (!Run(scripts_->claimNamed,
                     {settings_.prefix, deadline, settings_.serverId, epoch_, request.folded, c.token,
                      std::to_string(settings_.reservationMs), std::to_string(request.maxPlayers),
                      request.createOnly ? "1" : "0", std::to_string(mark_)},
                     &reply, false, &what))
                break;
            if ((what == "join" || what == "create") && reply.size() == 2) {
                c.outcome = what == "join" ? Claim::Outcome::Join : Claim::Outcome::Create;
                c.server = reply[1].text;
                c.folded = NameOf(reply[0].text, c.server);
                if (c.folded.empty()) c.outcome = Claim::Outcome::Unavailable;
            } else if (what == "exists") {
                c.outcome = Claim::Outcome::Exists;
            } else if (what == "full") {
                c.outcome = Claim::Outcome::Full;
            } else if (what == "closed") {
                c.outcome = Claim::Outcome::Closed;
            }
            break;
        }
        case Request::Kind::Reservation: {
            if (Run(scripts_->takeReservation,
                    {settings_.prefix, deadline, settings_.serverId, epoch_, request.folded}, &reply,
                    false) &&
                reply.size() == 1)
                a.reservedRoom = NameOf(reply[0].text, settings_.serverId);
            break;
        }
    }
    Deliver(std::move(a));
}

bool RedisLobby::Heartbeat() {
    std::size_t rooms = 0;
    {
        std::lock_guard lock(mutex_);
        rooms = mirror_.size();
    }
    std::vector<RedisReply> reply;
    const bool ok = Run(scripts_->heartbeat,
                        {settings_.prefix, "", settings_.serverId, epoch_, std::to_string(rooms),
                         std::to_string(settings_.heartbeatTtlMs)},
                        &reply);
    std::lock_guard lock(mutex_);
    if (!ok || reply.empty()) {
        roomsInUse_.reset();
        return false;
    }
    roomsInUse_ = static_cast<int>(reply[0].integer);
    // A reservation whose client never arrived expires in Redis: the rooms still waiting for
    // players are published again now and then, so their places are offered once more.
    for (const auto& [folded, room] : mirror_)
        if (room.open && room.visible && room.members < room.maxPlayers) changed_[folded];
    return true;
}

std::vector<std::string> RedisLobby::RoomArgs(const LobbyRoom& room) const {
    return {room.folded,
            room.named ? room.folded : std::string(),
            std::to_string(room.maxPlayers),
            std::to_string(room.members),
            room.open ? "1" : "0",
            room.visible ? "1" : "0"};
}

namespace {
std::string Joined(const std::vector<std::string>& tokens) {
    std::string s;
    for (const auto& t : tokens) {
        if (!s.empty()) s += ',';
        s += t;
    }
    return s;
}
}  // namespace

bool RedisLobby::Register() {
    std::vector<std::pair<LobbyRoom, std::string>> rooms;  // with the tokens their joins used
    {
        std::lock_guard lock(mutex_);
        rooms.reserve(mirror_.size());
        for (const auto& [folded, room] : mirror_) {
            auto it = changed_.find(folded);
            rooms.emplace_back(room, it == changed_.end() ? std::string() : Joined(it->second.usedTokens));
        }
        // Everything changed so far is in this registration; rooms gone since are dropped by it.
        changed_.clear();
    }
    const std::string mark = std::to_string(++mark_);
    std::vector<Answer> handoffs;
    for (std::size_t start = 0; start == 0 || start < rooms.size(); start += SLICE) {
        const std::size_t end = std::min(rooms.size(), start + SLICE);
        std::vector<std::string> args{settings_.prefix,
                                      "",
                                      settings_.serverId,
                                      epoch_,
                                      std::to_string(rooms.size()),
                                      std::to_string(settings_.heartbeatTtlMs),
                                      start == 0 ? "1" : "0",
                                      end == rooms.size() ? "1" : "0",
                                      mark,
                                      std::to_string(settings_.reservationMs)};
        for (std::size_t i = start; i < end; ++i) {
            const auto& [room, used] = rooms[i];
            for (auto& a : RoomArgs(room)) args.push_back(std::move(a));
            args.push_back(used);
            // A friend code's waiting player may have to go where the code's first room is.
            args.push_back(room.named && room.members == 1 ? NewToken() : std::string());
        }
        std::vector<RedisReply> reply;
        if (!Run(scripts_->registration, std::move(args), &reply)) return false;
        for (std::size_t i = 0; i + 2 < reply.size(); i += 3) {
            Answer a;
            a.kind = Answer::Kind::Handoff;
            a.claim.outcome = Claim::Outcome::Join;
            a.claim.folded = reply[i].text;
            a.claim.server = reply[i + 1].text;
            a.claim.token = reply[i + 2].text;
            handoffs.push_back(std::move(a));
        }
        if (end == rooms.size()) break;
    }
    registerDue_ = false;
    for (auto& a : handoffs) Deliver(std::move(a));
    Log::Info("lobby: " + std::to_string(rooms.size()) + " rooms of " + settings_.serverId +
              " published to Redis");
    return true;
}

bool RedisLobby::PublishChanges() {
    std::vector<std::vector<std::string>> groups;
    {
        std::lock_guard lock(mutex_);
        groups.reserve(changed_.size());
        for (auto& [folded, pending] : changed_) {
            auto it = mirror_.find(folded);
            if (it == mirror_.end()) {
                groups.push_back({"r", folded, "", "", "", "", "", ""});
                continue;
            }
            std::vector<std::string> g{"p"};
            for (auto& a : RoomArgs(it->second)) g.push_back(std::move(a));
            g.push_back(Joined(pending.usedTokens));
            groups.push_back(std::move(g));
        }
        changed_.clear();
    }
    const std::string mark = std::to_string(mark_);
    for (std::size_t start = 0; start < groups.size(); start += SLICE) {
        std::vector<std::string> args{settings_.prefix, "", settings_.serverId, epoch_, mark};
        for (std::size_t i = start; i < std::min(groups.size(), start + SLICE); ++i)
            for (auto& a : groups[i]) args.push_back(std::move(a));
        // A change that fails is not lost: the registration it makes due carries every room.
        if (!Run(scripts_->changes, std::move(args), nullptr)) return false;
    }
    return true;
}

void RedisLobby::LeaveNow() {
    if (!redis_.up()) return;
    Run(scripts_->leave, {settings_.prefix, "", settings_.serverId, epoch_}, nullptr, false);
}

}  // namespace net
