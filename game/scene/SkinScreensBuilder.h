// SPDX-License-Identifier: MIT
#pragma once

#include "game/scene/InterfaceBuilder.h"
#include "game/scene/SceneParts.h"

namespace audio {
class SoundLibrary;
}
class CustomizationManager;

// The screens of skins on the round's canvas: the customisation menu with its two sliding
// stages, the unlock screen with its reel, and the daily prize calendar; makes the main menu's
// SKINS, DAILY and unlock buttons live and gives the buns and the toothpick their skin effects.
class SkinScreensBuilder {
public:
    // Names the bot and tests look for.
    static constexpr const char* CUSTOMIZE_BUTTON = "CustomizeButton";
    static constexpr const char* DAILY_BUTTON = "DailyPrizeButton";
    static constexpr const char* CUSTOMIZATION_MENU = "CustomizationMenu";
    static constexpr const char* CUSTOMIZE_UNLOCK_BUTTON = "CustomizeUnlockButton";
    static constexpr const char* BACK_BUTTON = "CustomizeBackButton";
    static constexpr const char* INGREDIENT_BUTTON = "Ingredient";  // + the type's number
    static constexpr const char* SKIN_TILE = "SkinTile";
    static constexpr const char* DEBUG_BUTTON = "DebugUnlockButton";
    static constexpr const char* UNLOCK_SCREEN = "UnlockScreen";
    static constexpr const char* EQUIP_NOW_BUTTON = "EquipNowButton";
    static constexpr const char* SPIN_AGAIN_BUTTON = "SpinAgainButton";
    static constexpr const char* NO_THANKS_BUTTON = "NoThanksButton";
    static constexpr const char* DAILY_MENU = "DailyPrizeMenu";
    static constexpr const char* DAILY_CLOSE_BUTTON = "DailyCloseButton";
    static constexpr const char* DAY_TILE = "DayTile";
    static constexpr const char* PRESENT = "Present";

    // The skins' catalogue (the "Skins" content folder, SkinBook::Register) is registered first.
    // Needs the interface; gives the bottom bun its skin effect.
    static void Build(const audio::SoundLibrary& sounds, const SceneParts& parts);

private:
    // The customisation menu: the ingredients' pictures on the main stage, their skins on the
    // selecting stage, and the CustomizationManager that slides between them.
    static CustomizationManager* CustomizationMenu(engine::RectTransform& root,
                                                   const InterfaceBuilder::Interface& ui);
    // The unlock screen: the reel, the prize, EQUIP NOW, SPIN AGAIN and NO THANKS; UnlockManager.
    static void UnlockScreen(const audio::SoundLibrary& sounds, engine::RectTransform& root,
                             const InterfaceBuilder::Interface& ui, CustomizationManager& manager);
    // The daily prize calendar with its confetti; DailyPrizeManager.
    static void DailyPrize(const audio::SoundLibrary& sounds, engine::RectTransform& root,
                           const InterfaceBuilder::Interface& ui);
};
