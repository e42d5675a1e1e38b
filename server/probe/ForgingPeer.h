// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/net/RoomClient.h"

namespace probe {

// A player that breaks the versus mode's rules, to show that a game refuses what it sends.
// It meets the game in the friend room of `code`. As the guest (the game opened the room) it
// calls the state change it may not call and reports readiness for a state that does not exist;
// as the host (it opened the room) it calls a state out of range, then starts a match and names
// an ingredient, course and start point that do not exist. Either way the game must end the
// match and leave the room, which is what this waits for.
class ForgingPeer : public net::RoomCallbacks {
public:
    enum class Role { Guest, Host };
    struct Options {
        net::ServerAddress server;
        std::string code;
        Role role = Role::Guest;
        int timeoutMs = 20000;
    };

    explicit ForgingPeer(Options options);
    ~ForgingPeer() override;

    // True when the game left the room after the forgeries, within the time.
    bool Run();
    std::string ResultJson() const;

    void OnConnectedToMaster() override;
    void OnDisconnected(const std::string& reason) override;
    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(const net::PlayerHandle& player) override;
    void OnPlayerLeftRoom(const net::PlayerHandle& player) override;

private:
    void Forge();

    Options options_;
    net::RoomClient client_;
    bool joined_ = false, forged_ = false, gameLeft_ = false, failed_ = false;
    std::string error_;
};

}  // namespace probe
