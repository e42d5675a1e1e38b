// SPDX-License-Identifier: MIT
#include "game/presentation/AmbianceManager.h"

#include "platform/engine/SceneObject.h"

void AmbianceManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        // Hidden at once so its own source never starts alongside the surviving one.
        sceneObject().SetActive(false);
        engine::Destroy(&sceneObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(&sceneObject());
}

void AmbianceManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void AmbianceManager::ToggleAmbiance(bool on) {
    if (audio::AudioSource* source = _ambiance.get()) source->SetVolume(on ? AMBIANCE_VOLUME : 0.0f);
}
