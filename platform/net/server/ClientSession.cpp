// SPDX-License-Identifier: MIT
#include "platform/net/server/ClientSession.h"

#include <algorithm>

namespace net {

namespace {
constexpr int LOGGED_DROPS_PER_WINDOW = 5;
}

ClientSession::ClientSession(std::uint32_t id, _ENetPeer* peer, std::uint32_t host, std::string address,
                             Clock::time_point now)
    : id_(id),
      peer_(peer),
      host_(host),
      address_(std::move(address)),
      connectedAt_(now),
      lastRefill_(now),
      lastByteRefill_(now),
      strikeWindowStart_(now) {}

bool ClientSession::TakeToken(Clock::time_point now, double perSecond, double burst) {
    if (tokens_ < 0) tokens_ = burst;
    const double elapsed = std::chrono::duration<double>(now - lastRefill_).count();
    lastRefill_ = now;
    tokens_ = std::min(burst, tokens_ + elapsed * perSecond);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

bool ClientSession::TakeLobbyToken(Clock::time_point now, double perSecond, double burst) {
    if (lobbyTokens_ < 0) lobbyTokens_ = burst;
    const double elapsed = std::chrono::duration<double>(now - lastLobbyRefill_).count();
    lastLobbyRefill_ = now;
    lobbyTokens_ = std::min(burst, lobbyTokens_ + elapsed * perSecond);
    if (lobbyTokens_ < 1) return false;
    lobbyTokens_ -= 1;
    return true;
}

bool ClientSession::TakeBytes(Clock::time_point now, std::size_t bytes, double perSecond, double burst) {
    if (byteTokens_ < 0) byteTokens_ = burst;
    const double elapsed = std::chrono::duration<double>(now - lastByteRefill_).count();
    lastByteRefill_ = now;
    byteTokens_ = std::min(burst, byteTokens_ + elapsed * perSecond);
    if (byteTokens_ < static_cast<double>(bytes)) return false;
    byteTokens_ -= static_cast<double>(bytes);
    return true;
}

void ClientSession::RollWindow(Clock::time_point now, int windowMs) {
    if (now - strikeWindowStart_ <= std::chrono::milliseconds(windowMs)) return;
    strikeWindowStart_ = now;
    strikes_ = 0;
    loggedDrops_ = 0;
}

bool ClientSession::AddStrike(Clock::time_point now, int limit, int windowMs) {
    RollWindow(now, windowMs);
    return ++strikes_ > limit;
}

bool ClientSession::ShouldLogDrop(Clock::time_point now, int windowMs) {
    RollWindow(now, windowMs);
    return loggedDrops_++ < LOGGED_DROPS_PER_WINDOW;
}

}  // namespace net
