// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/net/Protocol.h"

namespace net {

// Makes and removes the local copies of networked objects (the engine side implements it).
class ObjectHandler {
public:
    virtual ~ObjectHandler() = default;
    // A copy of another player's object: build it and register its views.
    virtual void OnRemoteInstantiate(const ObjectInfo& object) = 0;
    // An object is gone here: destroyed by its owner or the host, by this device, or because
    // its owner or this device left the room.
    virtual void OnObjectDestroyed(std::uint32_t objectId) = 0;
};

}  // namespace net
