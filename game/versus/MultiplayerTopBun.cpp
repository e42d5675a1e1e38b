// SPDX-License-Identifier: MIT
#include "game/versus/MultiplayerTopBun.h"

#include "game/presentation/SoundManager.h"
#include "platform/engine/Math.h"
#include "platform/engine/Required.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

using engine::Vec3;

void MultiplayerTopBun::Start() {
    Invoke([this] { ToothpickSpawn(); }, TOOTHPICK_DELAY);
    if (_syncView && !_syncView->IsMine()) {
        if (_rb) engine::Destroy(_rb.get());
        if (_collider) engine::Destroy(_collider.get());
    }
}

void MultiplayerTopBun::ToothpickSpawn() {
    if (_toothpick || !_toothpickPrefab || !_toothpickPivot || sceneObject().pendingDestroy()) return;
    engine::Transform& pivot = *_toothpickPivot;
    Vec3 up = engine::math::RotateZ({0, 1, 0}, pivot.rotation());
    _toothpick = engine::Instantiate(*_toothpickPrefab, pivot.position() + up * TOOTHPICK_DISTANCE,
                                     pivot.rotation());
}

void MultiplayerTopBun::FixedUpdate() {
    if (!_toothpick || !_toothpickPivot) return;
    engine::Transform& stick = _toothpick->transform();
    stick.SetPosition(engine::math::MoveTowards(stick.position(), _toothpickPivot->position(), _speed));
}

void MultiplayerTopBun::OnCollisionExit2D(const engine::Collision2D&) {
    if (_playedSound) return;
    _playedSound = true;
    if (_clip && engine::Require<SoundManager>()) SoundManager::Instance->PlaySound(_clip, 1, 1);
}

void MultiplayerTopBun::OnDestroy() {
    if (_toothpick) engine::Destroy(_toothpick.get());
}

void MultiplayerTopBun::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_toothpickPivot);
    map.Remap(_toothpickPrefab);
    map.Remap(_syncView);
    map.Remap(_collider);
    map.Remap(_rb);
}
