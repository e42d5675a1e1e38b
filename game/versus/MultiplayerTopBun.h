// SPDX-License-Identifier: MIT
#pragma once

#include "game/round/TopBun.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine
namespace net {
class NetworkView;
}

// The lid each player gets at the end of a match: the single-player lid without the player's
// skins. The owner's falls under physics onto its stack; the copy on the other device has no body
// and only follows the streamed pose.
class MultiplayerTopBun : public engine::Behaviour<MultiplayerTopBun, TopBun> {
public:
    // Scene-configured.
    engine::Ref<net::NetworkView> _syncView;
    engine::Ref<engine::Collider2D> _collider;
    engine::Ref<engine::Rigidbody2D> _rb;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // The versus name of the toothpick's spawn, scheduled by the bun itself.
    void ToothpickSpawn() { SpawnToothpick(); }

protected:
    // The versus lid and its toothpick wear no skin.
    void WearSkin() override {}
    void DressToothpick(engine::SceneObject&) override {}
};
