// SPDX-License-Identifier: MIT
#include "game/versus/MultiplayerManager.h"

#include "game/versus/MultiplayerEventCodes.h"
#include "platform/engine/Log.h"
#include "platform/net/RoomClient.h"

using engine::Log;

void MultiplayerManager::Awake() {
    Instance = this;
    // The match asks the menu for what lies outside it.
    if (_match) {
        engine::Ref<VersusLobby> lobby = _lobby;
        _match->Menu.leaveMode = [lobby] {
            if (lobby) lobby->LeaveMultiplayer();
        };
        _match->Menu.searchAgain = [lobby] {
            if (lobby) lobby->PlayAgainClicked();
        };
        _match->Menu.backToMenu = [lobby] {
            if (lobby) lobby->EndGameMenuClicked();
        };
    }
    if (net::RoomClient* c = VersusMatch::ClientOf(_match ? _match->_view.get() : nullptr)) {
        c->AddListener(this);
        _listening = true;
    }
}

void MultiplayerManager::OnDestroy() {
    net::RoomClient* c = VersusMatch::ClientOf(_match ? _match->_view.get() : nullptr);
    if (c && c->InRoom()) c->LeaveRoom();
    if (c && _listening) c->RemoveListener(this);
    if (Instance == this) {
        Instance = nullptr;
        InMultiplayer = false;
    }
}

void MultiplayerManager::OnConnectedToMaster() {
    if (_lobby) _lobby->OnConnectedToMaster();
}

void MultiplayerManager::OnDisconnected(const std::string& reason) {
    Log::Info("versus: " + reason);
    if (_match && _match->inMatch()) {
        _match->ConnectionLost();
        return;
    }
    if (_lobby) _lobby->OnDisconnected();
}

void MultiplayerManager::OnRoomCountChanged(int) {
    if (_lobby) _lobby->OnRoomCountChanged();
}

void MultiplayerManager::OnJoinRandomFailed(net::ErrorCode code, const std::string& why) {
    if (_lobby) _lobby->OnJoinRandomFailed(code, why);
}

void MultiplayerManager::OnPlayerEnteredRoom(const net::PlayerHandle&) {
    if (_match) _match->OpponentEntered();
}

void MultiplayerManager::OnPlayerLeftRoom(const net::PlayerHandle&) {
    if (_match) _match->OpponentDisconnected();
}

void MultiplayerManager::OnEvent(std::uint8_t code, const net::Value&, std::int32_t) {
    if (code == static_cast<std::uint8_t>(MultiplayerEventCodes::PlayChooseSound) && _match)
        _match->PlayChooseSound(false);
}

void MultiplayerManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_lobby);
    map.Remap(_match);
}
