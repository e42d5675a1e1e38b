// SPDX-License-Identifier: MIT
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
struct Collision2D;
}

// The lid of a finished burger. It falls onto the stack under physics wearing the player's
// top-bun skin; a second after it appears a toothpick comes down from far above and slides onto
// a pivot on the bun, following it from then on. The first bounce plays its sound.
class TopBun : public engine::Behaviour<TopBun> {
public:
    static constexpr float TOOTHPICK_DELAY = 1.0f;      // seconds of game time after the bun's first frame
    static constexpr float TOOTHPICK_DISTANCE = 30.0f;  // world units above the pivot it starts from

    // Scene-configured.
    float _speed = 0.5f;                                // world units per physics step
    engine::Ref<engine::SceneObject> _toothpickPrefab;  // object template
    engine::Ref<engine::Transform> _toothpickPivot;     // its up direction is where the toothpick comes from
    audio::AudioClipPtr _clip;                          // first bounce

    engine::SceneObject* toothpick() const { return _toothpick.get(); }
    bool playedSound() const { return _playedSound; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    // The player's top-bun skin, put on as the bun wakes.
    virtual void WearSkin();
    // Makes the toothpick above the pivot, once.
    void SpawnToothpick();
    // The player's toothpick skin on a toothpick just made.
    virtual void DressToothpick(engine::SceneObject& toothpick);

private:
    engine::Ref<engine::SceneObject> _toothpick;  // has no parent: removed with the bun
    bool _playedSound = false;
};
