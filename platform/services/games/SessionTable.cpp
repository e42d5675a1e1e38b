// SPDX-License-Identifier: MIT
#include "platform/services/games/SessionTable.h"

#include "platform/services/games/Secrets.h"

namespace services {

std::optional<std::string> SessionTable::Open(const Player& player, Clock::time_point now) {
    auto token = Secrets::RandomHex(32);
    if (!token) return std::nullopt;
    std::lock_guard guard(lock_);
    if (auto old = hashByPlayer_.find(player.row); old != hashByPlayer_.end()) byHash_.erase(old->second);
    if (byHash_.size() >= maxSessions_) Sweep(now);
    if (byHash_.size() >= maxSessions_) {  // the table never grows past its bound
        hashByPlayer_.erase(byHash_.begin()->second.player.row);
        byHash_.erase(byHash_.begin());
    }
    std::string hash = Secrets::Sha256(*token);
    byHash_[hash] = Session{player, now + lifetime_};
    hashByPlayer_[player.row] = hash;
    return token;
}

std::optional<SessionTable::Player> SessionTable::Find(const std::string& token, Clock::time_point now) {
    if (token.size() != 64 || !Secrets::IsLowerHex(token)) return std::nullopt;
    std::string hash = Secrets::Sha256(token);
    std::lock_guard guard(lock_);
    auto it = byHash_.find(hash);
    if (it == byHash_.end()) return std::nullopt;
    if (now >= it->second.expires) {
        hashByPlayer_.erase(it->second.player.row);
        byHash_.erase(it);
        return std::nullopt;
    }
    return it->second.player;
}

void SessionTable::Sweep(Clock::time_point now) {
    for (auto it = byHash_.begin(); it != byHash_.end();) {
        if (now >= it->second.expires) {
            hashByPlayer_.erase(it->second.player.row);
            it = byHash_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace services
