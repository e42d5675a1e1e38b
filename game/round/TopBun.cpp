// SPDX-License-Identifier: MIT
#include "game/round/TopBun.h"

#include <optional>

#include "game/presentation/SoundManager.h"
#include "game/progression/SaveManager.h"
#include "platform/engine/Math.h"
#include "platform/physics/Collision2D.h"
#include "platform/render/SpriteRenderer.h"

using engine::SceneObject;
using engine::Vec3;
using SharedLibrary::IngredientType;
using SharedLibrary::SkinType;

namespace {

// The skin the profile has equipped on a type: its first entry for that type.
std::optional<SkinType> EquippedSkin(IngredientType type) {
    if (!SaveManager::Instance) return std::nullopt;
    for (const auto& selected : SaveManager::Instance->SaveData.SelectedIngredients)
        if (selected.Type == type) return selected.Skin;
    return std::nullopt;
}

}  // namespace

void TopBun::Awake() {
    // The sprite itself is set by the game manager right after the bun is made.
    if (auto skin = EquippedSkin(IngredientType::TopBun); skin && Links.StartIngredientLogic)
        Links.StartIngredientLogic(sceneObject(), *skin);
}

void TopBun::Start() {
    Invoke([this] { SpawnToothpick(); }, TOOTHPICK_DELAY);
}

void TopBun::SpawnToothpick() {
    // A bun on its way out (a new game started this frame) gets no toothpick.
    if (_toothpick || !_toothpickPrefab || !_toothpickPivot || sceneObject().pendingDestroy()) return;
    engine::Transform& pivot = *_toothpickPivot;
    Vec3 up = engine::math::RotateZ({0, 1, 0}, pivot.rotation());
    SceneObject* made =
        engine::Instantiate(*_toothpickPrefab, pivot.position() + up * TOOTHPICK_DISTANCE, pivot.rotation());
    _toothpick = made;

    std::optional<SkinType> skin = EquippedSkin(IngredientType::Toothpick);
    if (!skin) return;
    ToothpickSkin look;
    if (Links.GetToothpickSkin) look = Links.GetToothpickSkin(*skin);
    if (look.SpriteRendererOverride)
        if (auto* sprite = made->GetComponentInChildren<engine::SpriteRenderer>(true))
            sprite->sprite = look.SpriteRendererOverride;
    if (Links.StartIngredientLogic) Links.StartIngredientLogic(*made, *skin);
    if (look.ExtraPrefab) engine::Instantiate(*look.ExtraPrefab, &made->transform());
}

void TopBun::FixedUpdate() {
    if (!_toothpick || !_toothpickPivot) return;
    // Follows the pivot while the bun still moves, and rests on it once there.
    engine::Transform& stick = _toothpick->transform();
    Vec3 from = stick.position();
    Vec3 to = _toothpickPivot->position();
    Vec3 toTarget = to - from;
    float distance = toTarget.Length();
    stick.SetPosition(distance <= _speed || distance == 0 ? to : from + toTarget * (_speed / distance));
}

void TopBun::OnCollisionExit2D(const engine::Collision2D&) {
    if (_playedSound) return;
    _playedSound = true;
    if (_clip && SoundManager::Instance) SoundManager::Instance->PlaySound(_clip, 1, 1);
}

void TopBun::OnDestroy() {
    if (_toothpick) engine::Destroy(_toothpick.get());
}

void TopBun::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_toothpickPivot);
    map.Remap(_toothpickPrefab);
}
