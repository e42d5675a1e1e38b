// SPDX-License-Identifier: MIT
#include "platform/net/NetworkView.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"

namespace net {

RoomClient* NetworkView::defaultOverride_ = nullptr;

NetworkView::NetworkView(const NetworkView& other)
    : engine::Behaviour<NetworkView>(other),
      ViewId(0),  // a copy is a new view; NetworkObjects gives it its own identity
      Synchronization(other.Synchronization),
      ObserveTransform(other.ObserveTransform),
      ObservedComponents(other.ObservedComponents),
      rpcs_() {}

NetworkView::~NetworkView() {
    if (registeredId_)
        if (auto* c = client()) c->UnregisterView(registeredId_);
}

RoomClient* NetworkView::DefaultClient() {
    if (defaultOverride_) return defaultOverride_;
    auto* service = RoomService::Current();
    return service ? &service->client() : nullptr;
}

void NetworkView::Awake() {
    if (ViewId != 0 && registeredId_ == 0) SetViewId(ViewId);
}

void NetworkView::OnDestroy() {
    SetViewId(0);
}

void NetworkView::RemapReferences(const engine::CloneMap& map) {
    for (auto& ref : ObservedComponents) map.Remap(ref);
}

void NetworkView::SetViewId(std::uint32_t id, RoomClient* newClient) {
    if (registeredId_)
        if (auto* old = client()) old->UnregisterView(registeredId_);
    registeredId_ = 0;
    if (newClient) client_ = newClient;
    ViewId = id;
    if (auto* c = client(); id && c) {
        c->RegisterView(id, this);
        registeredId_ = id;
    }
}

bool NetworkView::IsMine() const {
    auto* client = this->client();
    // Not networked (no identity, or no room): the local device is in charge.
    if (ViewId == 0 || !client || !client->InRoom()) return true;
    return client->IsMine(ViewId);
}

std::int32_t NetworkView::OwnerActor() const {
    auto* client = this->client();
    return client && ViewId ? client->OwnerOfView(ViewId) : 0;
}

void NetworkView::Rpc(const std::string& method, std::int32_t argument) {
    auto* client = this->client();
    if (ViewId && client && client->InRoom()) {
        client->Rpc(ViewId, method, argument);  // runs here through OnRpc
        return;
    }
    OnRpc(method, argument, 0);  // offline: just here
}

void NetworkView::OnRpc(const std::string& method, std::int32_t argument, std::int32_t sender) {
    auto it = rpcs_.find(method);
    if (it == rpcs_.end()) {
        engine::Log::Error("network: view " + std::to_string(ViewId) + " has no remote call " + method);
        return;
    }
    auto handler = it->second;  // the handler may register or remove calls
    handler(argument, sender);
}

void NetworkView::Serialize(NetworkStream& stream, std::int32_t sender) {
    if (ObserveTransform) {
        auto& t = transform();
        if (stream.IsWriting()) {
            const auto p = t.position();
            stream.SendNext(p.x);
            stream.SendNext(p.y);
            stream.SendNext(t.rotation());
        } else {
            // Bounded as every streamed value is: one far value would carry a camera off with it.
            const auto x = stream.ReceiveCoordinate(), y = stream.ReceiveCoordinate();
            const auto r = stream.ReceiveCoordinate();
            if (x && y && r) t.SetPositionAndRotation({*x, *y, t.position().z}, *r);
        }
    }
    for (auto& ref : ObservedComponents)
        if (auto* observer = dynamic_cast<NetworkObserver*>(ref.get()))
            observer->OnNetworkSerialize(stream, sender);
}

void NetworkView::OnSerialize(StreamWriter& w) {
    NetworkStream stream(w);
    Serialize(stream, 0);
}

void NetworkView::OnDeserialize(StreamReader& r, std::int32_t sender) {
    NetworkStream stream(r);
    Serialize(stream, sender);
}

}  // namespace net
