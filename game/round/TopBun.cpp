// SPDX-License-Identifier: MIT
#include "game/round/TopBun.h"

#include "game/presentation/SoundManager.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/SkinEffectBase.h"
#include "platform/engine/Math.h"
#include "platform/engine/Required.h"
#include "platform/physics/Collision2D.h"
#include "platform/render/SpriteRenderer.h"

using engine::SceneObject;
using engine::Vec3;
using SharedLibrary::IngredientType;
using SharedLibrary::SkinType;

void TopBun::Awake() {
    WearSkin();
}

void TopBun::WearSkin() {
    // The sprite itself is set by the game manager right after the bun is made.
    if (auto* effect = sceneObject().GetComponentInChildren<SkinEffectBase>(true))
        effect->StartIngredientLogic(CustomizationManager::EquippedSkinType(IngredientType::TopBun));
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
    DressToothpick(*made);
}

void TopBun::DressToothpick(SceneObject& made) {
    SkinType skin = CustomizationManager::EquippedSkinType(IngredientType::Toothpick);
    SkinPtr look = CustomizationManager::Instance
                       ? CustomizationManager::Instance->GetSkin(IngredientType::Toothpick, skin)
                       : nullptr;
    // No catalogue in the round's and the save's test scenes.
    if (!look && CustomizationManager::Instance) {
        // A pair the catalogue lacks: the toothpick's Default look (the error is logged).
        look = CustomizationManager::Instance->GetSelectedSkin(IngredientType::Toothpick);
        skin = SkinType::Default;
    }
    if (look && look->SpriteRendererOverride)
        if (auto* sprite = made.GetComponentInChildren<engine::SpriteRenderer>(true))
            sprite->sprite = look->SpriteRendererOverride;
    if (auto* effect = made.GetComponentInChildren<SkinEffectBase>(true)) effect->StartIngredientLogic(skin);
    if (look && look->ExtraPrefab)
        engine::Instantiate(*look->ExtraPrefab, &made.transform())->SetActive(true);
}

void TopBun::FixedUpdate() {
    if (!_toothpick || !_toothpickPivot) return;
    // Follows the pivot while the bun still moves, and rests on it once there.
    engine::Transform& stick = _toothpick->transform();
    stick.SetPosition(engine::math::MoveTowards(stick.position(), _toothpickPivot->position(), _speed));
}

void TopBun::OnCollisionExit2D(const engine::Collision2D&) {
    if (_playedSound) return;
    _playedSound = true;
    if (_clip && engine::Require<SoundManager>()) SoundManager::Instance->PlaySound(_clip, 1, 1);
}

void TopBun::OnDestroy() {
    if (_toothpick) engine::Destroy(_toothpick.get());
}

void TopBun::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_toothpickPivot);
    map.Remap(_toothpickPrefab);
}
