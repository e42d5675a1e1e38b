// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkStream.h"
#include "platform/net/ViewEndpoint.h"

namespace net {

class RoomClient;

// The networked identity of a scene object: which view it is, who owns it, which of its
// components take part in its serialisation stream, how the stream is sent, and the remote calls
// it answers. Views of a networked object get their identities when the object is created
// (NetworkObjects); a scene's own view has its identity set in the scene data.
class NetworkView : public engine::Behaviour<NetworkView>, public ViewEndpoint {
public:
    using RpcHandler = std::function<void(std::int32_t argument, std::int32_t sender)>;

    NetworkView() = default;
    NetworkView(const NetworkView& other);
    ~NetworkView() override;

    // Scene data.
    std::uint32_t ViewId = 0;
    SyncMode Synchronization = SyncMode::UnreliableOnChange;
    bool ObserveTransform = false;  // stream the object's position (x, y) and rotation
    std::vector<engine::Ref<engine::Component>> ObservedComponents;  // each a NetworkObserver

    // Gives the view its identity and registers it with `client` (the default client when null);
    // 0 unregisters.
    void SetViewId(std::uint32_t id, RoomClient* client = nullptr);
    bool IsMine() const;
    std::int32_t OwnerActor() const;

    void RegisterRpc(const std::string& method, RpcHandler handler) { rpcs_[method] = std::move(handler); }
    // To every player of the room; runs here at once.
    void Rpc(const std::string& method, std::int32_t argument);

    // The client a view without one registers with: the running game's RoomService unless one
    // is set (tools).
    static void UseDefaultClient(RoomClient* client) { defaultOverride_ = client; }
    static RoomClient* DefaultClient();
    RoomClient* client() const { return client_ ? client_ : DefaultClient(); }

    // Component
    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // ViewEndpoint
    SyncMode syncMode() const override { return Synchronization; }
    void OnSerialize(StreamWriter& stream) override;
    void OnDeserialize(StreamReader& stream, std::int32_t sender) override;
    void OnRpc(const std::string& method, std::int32_t argument, std::int32_t sender) override;

private:
    void Serialize(NetworkStream& stream, std::int32_t sender);

    std::map<std::string, RpcHandler> rpcs_;
    std::uint32_t registeredId_ = 0;
    RoomClient* client_ = nullptr;
    static RoomClient* defaultOverride_;
};

}  // namespace net
