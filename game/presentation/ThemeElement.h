// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "game/presentation/Theme.h"
#include "game/presentation/ThemeColor.h"
#include "game/presentation/ThemeColorSet.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
struct Sprite;
}

// Marks an object for the theme: ThemeManager finds every marked object in the scene (active
// or not) each time it applies a theme, so a part of the interface joins in by adding this
// component, with no list to register in. Set only what the object needs:
//
//   auto* mark = title->sceneObject().AddComponent<ThemeElement>();
//   mark->Role = ThemeColor::Main;                       // colour from the theme's set
//   mark->LightSprite = sun; mark->DarkSprite = moon;    // picture per theme
//   mark->OnlyIn = Theme::Dark;                          // shown in one theme only
//   mark->ShadowsForDark = true;                         // its Shadow effects only when dark
//
// The colour goes to every Image, Text, RawImage and SpriteRenderer on the object, and to a
// Camera's background; sprites go to its Image and SpriteRenderer. An object marked after the
// theme was first applied dresses itself at its first frame.
class ThemeElement : public engine::Behaviour<ThemeElement> {
public:
    // Colour from the theme's set...
    std::optional<ThemeColor> Role;
    // ...or, without a role, a colour of its own per theme (both needed).
    std::optional<engine::Color> LightColor;
    std::optional<engine::Color> DarkColor;
    // Picture per theme (both needed).
    std::shared_ptr<engine::Sprite> LightSprite;
    std::shared_ptr<engine::Sprite> DarkSprite;
    // Shown only in this theme.
    std::optional<Theme> OnlyIn;
    bool ShadowsForDark = false;

    // Dresses the object for `theme`, taking role colours from `set` (a role the set has no
    // colour for is left alone).
    void Apply(Theme theme, const ThemeColorSet* set);

    void Start() override;
};
