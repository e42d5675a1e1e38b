// SPDX-License-Identifier: MIT
#include "game/versus/MultiplayerTopBun.h"

#include "platform/net/NetworkView.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

void MultiplayerTopBun::Start() {
    TopBun::Start();
    // The copy on the other device follows the stream: nothing of its own may move it.
    if (_syncView && !_syncView->IsMine()) {
        if (_rb) engine::Destroy(_rb.get());
        if (_collider) engine::Destroy(_collider.get());
    }
}

void MultiplayerTopBun::RemapReferences(const engine::CloneMap& map) {
    TopBun::RemapReferences(map);
    map.Remap(_syncView);
    map.Remap(_collider);
    map.Remap(_rb);
}
