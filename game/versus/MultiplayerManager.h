// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "game/versus/VersusLobby.h"
#include "game/versus/VersusMatch.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/net/RoomCallbacks.h"

// The versus mode as the rest of the game knows it: the owner of its menu (`lobby()`) and of its
// match (`match()`), which answers what each asks of the other and passes the room service's
// notifications to the one they concern.
class MultiplayerManager : public engine::Behaviour<MultiplayerManager>, public net::RoomCallbacks {
public:
    static inline MultiplayerManager* Instance = nullptr;
    static inline bool& InMultiplayer = VersusLobby::InMultiplayer;
    // Raised once per match as its end screens start.
    static inline engine::Event<const VersusMatchResult&>& OnMatchEnded = VersusMatch::OnMatchEnded;

    // Scene-configured: two components of the same object.
    engine::Ref<VersusLobby> _lobby;
    engine::Ref<VersusMatch> _match;

    VersusLobby& lobby() const { return *_lobby; }
    VersusMatch& match() const { return *_match; }

    // Component
    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // RoomCallbacks
    void OnConnectedToMaster() override;
    void OnDisconnected(const std::string& reason) override;
    void OnRoomCountChanged(int roomsInUse) override;
    void OnJoinRandomFailed(net::ErrorCode code, const std::string& message) override;
    void OnPlayerEnteredRoom(const net::PlayerHandle& player) override;
    void OnPlayerLeftRoom(const net::PlayerHandle& player) override;
    void OnEvent(std::uint8_t code, const net::Value& payload, std::int32_t sender) override;

private:
    bool _listening = false;
};
