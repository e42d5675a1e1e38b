// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/Player.h"
#include "platform/net/Protocol.h"

namespace net {

// What the room service tells the game. All of it arrives on the main thread, from
// RoomClient::Service(), which the frame loop calls; override the ones you need.
class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;

    // After connecting, and again after every room is left.
    virtual void OnConnectedToMaster() {}
    // The connection is gone (or was never made); `reason` is fit to show to the player.
    virtual void OnDisconnected(const std::string& /*reason*/) {}
    // The number of rooms in use changed while on the master server.
    virtual void OnRoomCountChanged(int /*roomsInUse*/) {}

    virtual void OnJoinRandomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnCreateRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnPlayerEnteredRoom(const PlayerHandle& /*player*/) {}
    virtual void OnPlayerLeftRoom(const PlayerHandle& /*player*/) {}
    virtual void OnMasterClientSwitched(const PlayerHandle& /*newHost*/) {}

    virtual void OnPlayerPropertiesUpdate(const PlayerHandle& /*player*/, const PropertyTable& /*changed*/) {}
    virtual void OnRoomPropertiesUpdate(const PropertyTable& /*changed*/) {}
    virtual void OnEvent(std::uint8_t /*code*/, const Value& /*payload*/, std::int32_t /*sender*/) {}
    // The server refused an operation (not allowed, or over a limit).
    virtual void OnOperationRefused(ErrorCode /*code*/, const std::string& /*message*/) {}
};

}  // namespace net
