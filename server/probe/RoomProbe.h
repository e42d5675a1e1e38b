// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/RoomClient.h"

namespace probe {

// One of two players that find each other on a room server, each in its own process, and check
// that everything the game relays gets across: player and room properties, a remote call, an
// event and a networked object. Role "a" or "b" says which half this is.
class RoomProbe : public net::RoomCallbacks, public net::ObjectHandler {
public:
    enum class Mode { Random, Friend };
    struct Options {
        net::ServerAddress server;
        Mode mode = Mode::Random;
        std::string code;  // friend mode: the room both type in
        char role = 'a';
        int timeoutMs = 8000;
    };

    explicit RoomProbe(Options options);
    ~RoomProbe() override;

    // Plays until both players have seen all of the other's, or the time runs out.
    bool Run();
    // One line: what this player saw of the other, and whether that was everything.
    std::string ResultJson() const;

    // RoomCallbacks
    void OnConnectedToMaster() override;
    void OnDisconnected(const std::string& reason) override;
    void OnJoinRandomFailed(net::ErrorCode code, const std::string& message) override;
    void OnCreateRoomFailed(net::ErrorCode code, const std::string& message) override;
    void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
    void OnRoomPropertiesUpdate(const net::PropertyTable& changed) override;
    void OnEvent(std::uint8_t code, const net::Value& payload, std::int32_t sender) override;
    void OnOperationRefused(net::ErrorCode code, const std::string& message) override;
    // ObjectHandler
    void OnRemoteInstantiate(const net::ObjectInfo& object) override;
    void OnObjectDestroyed(std::uint32_t) override {}

private:
    class CallView;
    enum class Step { Connecting, Matching, Waiting, Playing, Leaving, Done, Failed };

    void Match();
    void Play();
    void CheckProperties();
    bool SawEverything() const;
    char Other() const { return options_.role == 'a' ? 'b' : 'a'; }
    std::int32_t OtherActor();
    void Fail(std::string why);

    Options options_;
    net::RoomClient client_;
    std::unique_ptr<CallView> view_;
    Step step_ = Step::Connecting;
    std::string error_;
    std::chrono::steady_clock::time_point retryMatchAt_{};
    bool retryMatch_ = false;
    std::string room_;  // as it was while playing; the room is left at the end
    std::int32_t actor_ = 0, otherActor_ = 0;
    bool wasHost_ = false;
    bool sawProperties_ = false, sawRoomProperties_ = false, sawCall_ = false, sawEvent_ = false,
         sawObject_ = false, sawDone_ = false, saidDone_ = false;
};

}  // namespace probe
