// SPDX-License-Identifier: MIT
#pragma once

#include "game/round/GameState.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Subscriptions.h"
#include "platform/engine/Transform.h"

// A key riding an ingredient: it bursts into the profile when that ingredient is stacked, and
// is lost with the game when the game ends first.
class IngredientKey : public engine::Behaviour<IngredientKey> {
public:
    // The middle link of the ingredient the key rides on.
    engine::Ref<engine::Transform> _ingredient;
    // Scene-configured.
    audio::AudioClipPtr _keysClip;
    engine::Ref<engine::SceneObject> _starExplosion;  // object template, removes itself

    // Rides `ingredient` from now on (and stands on it at once).
    void Init(engine::Transform* ingredient);

    bool awarded() const { return _awarded; }

    void Start() override;
    void Update() override;

private:
    void GameManagerOnOnStateChanged(GameState state);
    void Follow();
    void Award();
    // Stops listening and takes the key away; nothing it does runs twice.
    void Finish();

    bool _awarded = false;
    bool _finished = false;
    engine::Subscriptions _subscriptions;
};
