// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "game/presentation/Theme.h"
#include "game/presentation/ThemeColor.h"
#include "game/presentation/ThemeColorSet.h"
#include "game/presentation/ThemeDisableEnable.h"
#include "game/presentation/ThemeRecolor.h"
#include "game/presentation/ThemeSpriteSwap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Shadow;
}

// The light and dark looks of the main scene. Applying a theme is one pass, at once, over the
// configured lists (shadows, sprite swaps, paired objects, recolour groups) and then over every
// object marked with ThemeElement. The player's choice is kept under "Theme" in the settings.
// Parts that colour what they make themselves read CurrentTheme (or ColorOf) at that moment and
// do not follow later changes.
class ThemeManager : public engine::Behaviour<ThemeManager> {
public:
    static inline ThemeManager* Instance = nullptr;
    static constexpr const char* ThemeKey = "Theme";
    static inline Theme CurrentTheme = Theme::Light;

    // Scene-configured.
    std::vector<ThemeSpriteSwap> _themeAssets;
    std::vector<ThemeDisableEnable> _themeDisableEnables;
    std::vector<ThemeRecolor> _themeRecolors;
    // Two sets: entry 0 is used for Dark, entry 1 for Light.
    std::vector<ThemeColorSet> _sets;
    std::vector<engine::Ref<engine::Shadow>> _shadowsForDark;

    void ChangeTheme(Theme theme);
    // Bound to the theme control.
    void ToggleTheme();
    void UpdateThemeRepeating() { ChangeTheme(CurrentTheme); }

    // The colour set used for a theme, or null when the list lacks it.
    const ThemeColorSet* SetFor(Theme theme) const;
    // A colour of the theme in force, or `fallback` when the set has none for that role.
    engine::Color ColorOf(ThemeColor role, engine::Color fallback = {}) const;
    // True once a theme has been applied (from the first frame on).
    bool applied() const { return _applied; }

    // A stored number as a theme: 0 and 1 are themselves; anything else (a hand-edited or
    // damaged settings file) is Light, the look of a store that holds no choice.
    static Theme ThemeFromStored(std::int32_t stored);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void ApplyToMarkedElements(Theme theme, const ThemeColorSet* set);
    bool _applied = false;
};
