// SPDX-License-Identifier: MIT
#include "server/probe/ForgingPeer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

namespace probe {
namespace {
// The game's scene view that carries its state call, and the call.
constexpr std::uint32_t GAME_VIEW = 1;
constexpr const char* STATE_CALL = "SendUpdateGameState";
}  // namespace

ForgingPeer::ForgingPeer(Options options) : options_(std::move(options)) {
    client_.AddListener(this);
}

ForgingPeer::~ForgingPeer() {
    client_.RemoveListener(this);
    client_.Disconnect();
}

void ForgingPeer::OnConnectedToMaster() {
    if (joined_) return;
    std::string room = options_.code;
    std::transform(room.begin(), room.end(), room.begin(), [](unsigned char c) { return std::tolower(c); });
    client_.JoinOrCreateRoom(room, net::RoomOptions{2, false, true});
}

void ForgingPeer::OnDisconnected(const std::string& reason) {
    failed_ = true;
    error_ = reason;
}

void ForgingPeer::OnJoinedRoom() {
    joined_ = true;
    std::fprintf(stderr, "forging peer: in room as %s\n", client_.IsMasterClient() ? "host" : "guest");
    if (options_.role == Role::Guest && !client_.IsMasterClient()) Forge();
}

void ForgingPeer::OnPlayerEnteredRoom(const net::PlayerHandle&) {
    if (options_.role == Role::Host && client_.IsMasterClient()) Forge();
}

void ForgingPeer::OnPlayerLeftRoom(const net::PlayerHandle&) {
    if (forged_) gameLeft_ = true;
}

void ForgingPeer::Forge() {
    if (forged_) return;
    forged_ = true;
    if (options_.role == Role::Guest) {
        // Only the host may move the match on.
        client_.Rpc(GAME_VIEW, STATE_CALL, 6);
        // Ready for a state no match has, and a ready flag that is not a flag.
        client_.SetLocalPlayerProperties({{"r", true}, {"x", 99}});
        return;
    }
    client_.Rpc(GAME_VIEW, STATE_CALL, 42);
    client_.Rpc(GAME_VIEW, STATE_CALL, 0);
    client_.SetLocalPlayerProperties({{"x", 0}, {"r", true}});
    client_.SetRoomProperties({{"i", 17}, {"c", "No Such Course"}, {"z", -5}});
    client_.Rpc(GAME_VIEW, STATE_CALL, 1);
    client_.Rpc(GAME_VIEW, STATE_CALL, 2);
}

bool ForgingPeer::Run() {
    client_.Connect(options_.server);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeoutMs);
    while (!gameLeft_ && !failed_ && std::chrono::steady_clock::now() < until) {
        client_.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!gameLeft_ && error_.empty()) error_ = forged_ ? "the game stayed in the room" : "never met the game";
    return gameLeft_;
}

std::string ForgingPeer::ResultJson() const {
    std::string json = "{\"ok\":" + std::string(gameLeft_ ? "true" : "false") +
                       ",\"forged\":" + (forged_ ? "true" : "false");
    if (!error_.empty()) json += ",\"error\":\"" + error_ + "\"";
    return json + "}";
}

}  // namespace probe
