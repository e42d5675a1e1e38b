// SPDX-License-Identifier: MIT
#include "platform/net/NetworkObjects.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"

namespace net {

NetworkObjects::NetworkObjects(RoomClient& client, TemplateRegistry& templates)
    : client_(client), templates_(templates) {
    client_.SetObjectHandler(this);
}

NetworkObjects::~NetworkObjects() {
    client_.SetObjectHandler(nullptr);
}

bool NetworkObjects::AssignViews(engine::SceneObject& object, std::uint32_t firstId, std::uint32_t expected) {
    auto views = object.GetComponentsInChildren<NetworkView>(true);
    if (views.size() != expected) return false;
    for (std::uint32_t i = 0; i < views.size(); ++i) views[i]->SetViewId(firstId + i, &client_);
    return true;
}

engine::SceneObject* NetworkObjects::Instantiate(const std::string& templateName, engine::Vec3 position,
                                                 float rotation) {
    if (!client_.InRoom()) return nullptr;
    engine::SceneObject* object = templates_.Create(templateName, position, rotation);
    if (!object) {
        engine::Log::Error("network: no networked template named " + templateName);
        return nullptr;
    }
    const auto views = object->GetComponentsInChildren<NetworkView>(true);
    const auto count = static_cast<std::uint32_t>(std::max<std::size_t>(views.size(), 1));
    const std::uint32_t id =
        client_.Instantiate(templateName, {position.x, position.y, position.z}, rotation, count);
    if (id == 0) {
        engine::Destroy(object);
        return nullptr;
    }
    AssignViews(*object, id, static_cast<std::uint32_t>(views.size()));
    objects_[id] = engine::Ref<engine::SceneObject>(object);
    if (OnCreated) OnCreated(*object);
    return object;
}

bool NetworkObjects::Destroy(engine::SceneObject* object) {
    for (auto& [id, ref] : objects_)
        if (ref.get() == object) return client_.Destroy(id);  // comes back through OnObjectDestroyed
    return false;
}

bool NetworkObjects::DestroyAll() {
    return client_.DestroyAll();
}

void NetworkObjects::OnRemoteInstantiate(const ObjectInfo& info) {
    engine::SceneObject* object = templates_.Create(
        info.templateName, {info.position.x, info.position.y, info.position.z}, info.rotation);
    if (!object) {
        engine::Log::Error("network: another player created \"" + info.templateName + "\", unknown here");
        return;
    }
    const auto views = object->GetComponentsInChildren<NetworkView>(true).size();
    const bool matches = views == info.viewCount || (views == 0 && info.viewCount == 1);
    if (!matches || !AssignViews(*object, info.objectId, static_cast<std::uint32_t>(views))) {
        engine::Log::Error("network: \"" + info.templateName + "\" has a different number of views here");
        engine::Destroy(object);
        return;
    }
    objects_[info.objectId] = engine::Ref<engine::SceneObject>(object);
    if (OnCreated) OnCreated(*object);
}

void NetworkObjects::OnObjectDestroyed(std::uint32_t objectId) {
    auto it = objects_.find(objectId);
    if (it == objects_.end()) return;
    if (auto* object = it->second.get()) {
        for (auto* v : object->GetComponentsInChildren<NetworkView>(true)) v->SetViewId(0);
        engine::Destroy(object);
    }
    objects_.erase(it);
}

}  // namespace net
