// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/net/ObjectHandler.h"
#include "platform/net/TemplateRegistry.h"

namespace engine {
class SceneObject;
}

namespace net {

class RoomClient;

// Networked objects on this device: creates them from templates by name (owned here, a copy on
// every other device), builds the copies of other devices' objects, and removes them when they
// are destroyed anywhere or the room is left. A created object's network views, in the order the
// object tree lists them, get consecutive identities on every device.
class NetworkObjects : public ObjectHandler {
public:
    NetworkObjects(RoomClient& client, TemplateRegistry& templates);
    ~NetworkObjects() override;

    // Null if not in a room or the name is unknown.
    engine::SceneObject* Instantiate(const std::string& templateName, engine::Vec3 position,
                                     float rotation = 0);
    // Owner or host; destroys it everywhere.
    bool Destroy(engine::SceneObject* object);
    bool DestroyAll();  // host only

    // Called with each object made here, this device's own or a copy of another's, once its views
    // have their identities and before any of its frames has run.
    std::function<void(engine::SceneObject&)> OnCreated;

    // ObjectHandler
    void OnRemoteInstantiate(const ObjectInfo& object) override;
    void OnObjectDestroyed(std::uint32_t objectId) override;

private:
    bool AssignViews(engine::SceneObject& object, std::uint32_t firstId, std::uint32_t expected);

    RoomClient& client_;
    TemplateRegistry& templates_;
    std::map<std::uint32_t, engine::Ref<engine::SceneObject>> objects_;
};

}  // namespace net
