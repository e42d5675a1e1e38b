// SPDX-License-Identifier: MIT
#pragma once

#include "game/progression/ScriptableSkin.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Rect.h"

namespace engine {
class CanvasGroup;
class Image;
class RawImage;
class Text;
}  // namespace engine

// The unlock screen, a slot machine: picks a Normal skin not owned yet, makes it owned at once
// (spending a key unless the spin is free), spins the reel, reveals the skin and offers to equip
// it. Another spin is paid by a rewarded video; leaving makes the next one cost a key again.
class UnlockManager : public engine::Behaviour<UnlockManager> {
public:
    static constexpr float SPIN_DELAY = 0.5f;
    static constexpr float REVEAL_SECONDS = 0.3f;

    static inline UnlockManager* Instance = nullptr;
    // A new unlock begins: the round, which sits above, takes its first-run hint away.
    static inline engine::Event<> RoundHintDismissed;
    // Spins paid by video since the program started; never saved.
    static inline int _spinsThisSession = 0;

    // Scene-configured.
    engine::Ref<engine::SceneObject> _unlockScreen;
    engine::Ref<engine::RawImage> _img;  // the reel; 1 unit of its window's y = one picture
    float _fastSpinTime = 2.2f;
    float _slowSpinTime = 1.0f;  // read by nothing
    int _spinsBeforeSlow = 10;
    engine::Ref<engine::CanvasGroup> _optionsCanvas;
    audio::AudioClipPtr _slotClick;
    engine::Ref<engine::SceneObject> _noAdsAvailable;
    engine::Ref<engine::SceneObject> _unlockedGroup;
    engine::Ref<engine::SceneObject> _particlesObject;
    engine::Ref<engine::Image> _unlockedItemImage;  // carries a SkinEffectBase
    engine::Ref<engine::Text> _unlockedItemText;
    engine::Ref<engine::CanvasGroup> _equipNowButton;
    engine::Ref<engine::CanvasGroup> _coverImageGroup;
    audio::AudioClipPtr _unlockClip;
    engine::Ref<engine::SceneObject> _equippedObject;

    void UnlockNew();
    void SpinAgain();
    void EquipNowClicked();
    void NoThanksClicked();
    void BeginUnlock();
    void PresetUnlockedItem();
    void ResetScreen();

    const SkinPtr& skinToUnlock() const { return _skinToUnlock; }
    bool free() const { return _free; }
    engine::Rect defaultRect() const { return _defaultRect; }

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Step(float v);

    engine::Rect _defaultRect{0, 0, 1, 1};
    SkinPtr _skinToUnlock;
    bool _free = false;
    int _lastClick = 0;
};
