// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "game/progression/CustomizeStage.h"
#include "game/progression/ScriptableSkin.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Subscriptions.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

// The skin catalogue and the customisation menu.
//
// Catalogue: every skin definition of the content folder "Skins", in the folder loader's order,
// loaded at creation and never changed; every look-up reads the profile afresh. The menu objects
// that only make sense while a Normal skin is still to be won are switched after every unlock.
//
// Menu: two stages side by side on a sliding panel (one picture per ingredient; all skins of the
// ingredient picked), the key balance, the unlock button and a hidden developer control.
class CustomizationManager : public engine::Behaviour<CustomizationManager> {
public:
    static constexpr const char* SKINS_FOLDER = "Skins";
    static constexpr float SLIDE = 800;  // canvas units between the stages
    static constexpr float SLIDE_SECONDS = 0.3f;
    static constexpr int DEBUG_PRESSES = 20;

    static inline CustomizationManager* Instance = nullptr;

    // Catalogue half. `_skins` is loaded at creation; scene-configured lists.
    std::vector<SkinPtr> _skins;
    std::vector<engine::Ref<engine::SceneObject>> _objectsToHideIfNoUnlocks;
    std::vector<engine::Ref<engine::SceneObject>> _objectsToShowIfNoUnlocks;

    // Menu half, scene-configured.
    engine::Ref<engine::SceneObject> _mainMenu;
    engine::Ref<engine::Transform> _ingredientListParent;
    engine::Ref<engine::RectTransform> _slidingParent;
    engine::Ref<engine::Text> _ingredientTitle;
    engine::Ref<engine::SceneObject> _previewIngredientPrefab;  // template with a PreviewMenuIngredient
    engine::Ref<engine::Text> _keysText;
    engine::Ref<engine::Text> _menuKeysText;
    engine::Ref<engine::CanvasGroup> _unlockButton;
    engine::Ref<engine::CanvasGroup> _group;

    // The first definition with that type and skin; null (an error) when there is none.
    SkinPtr GetSkin(SharedLibrary::IngredientType type, SharedLibrary::SkinType skin) const;
    // The definition of the skin equipped on `type`. A profile that equips a pair the catalogue
    // does not hold (an edited file, a skin since removed) gets the ingredient's Default look,
    // with an error line; the profile keeps its entry.
    SkinPtr GetSelectedSkin(SharedLibrary::IngredientType type) const;
    std::shared_ptr<engine::Sprite> GetSpriteFromSkin(SharedLibrary::IngredientType type) const;
    std::vector<SkinPtr> GetSkinsOfType(SharedLibrary::IngredientType type, bool onlyUnlocked) const;
    // Every definition whose pair is not owned, of every kind, in catalogue order.
    std::vector<SkinPtr> GetViableUnlockables() const;
    // A Normal skin not owned, each with the same chance; null when none is left.
    SkinPtr GetSkinToUnlock() const;
    void CheckIfThereAreUnlockables();

    // The skin equipped on `type` in the profile (Default without a profile or an entry).
    static SharedLibrary::SkinType EquippedSkinType(SharedLibrary::IngredientType type);
    static bool IsOwned(SharedLibrary::IngredientType type, SharedLibrary::SkinType skin);

    // Menu operations (bound to controls).
    void ToggleCustomizationMenu();
    void ClickedIngredient(int intType);
    void BackPressed();
    void UnlockNewIngredient();
    void DebugButtonPressed();
    void UpdateStage(CustomizeStage newStage);
    void ServerManagerOnKeysUpdated(int obj);
    void PreviewMenuIngredientOnOnNewIngredientSkinSelected(SharedLibrary::IngredientType type,
                                                            SharedLibrary::SkinType skin);

    CustomizeStage stage() const { return _stage; }
    const std::vector<SkinPtr>& currentSkins() const { return _currentSkins; }
    int debugButtonPressCount() const { return _debugButtonPressCount; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    std::vector<SkinPtr> _currentSkins;
    CustomizeStage _stage = CustomizeStage::Main;
    int _debugButtonPressCount = 0;
    // From the first enabling on; a later one starts them over.
    engine::Subscriptions _subscriptions;
};
