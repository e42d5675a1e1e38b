// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

struct SceneParts;
class ThemeManager;

// Puts the theme into the scene being built: ThemeManager with the colour sets of
// content/themes.json, the main camera's background marked as the theme's background, and the
// theme control (a sun or a moon, as the theme in force) at the top left of the main menu, beside the settings.
// Everything else joins in by carrying a ThemeElement.
class ThemeSceneBuilder {
public:
    static constexpr const char* THEME_BUTTON = "ThemeButton";

    // Dresses `parts.camera` and puts the control on `parts.ui.mainMenu` (on the interface canvas
    // when it has no main menu), where the scene has them.
    static ThemeManager* Build(SceneParts& parts);
    // The same, with the colour sets read from `themesFile`.
    static ThemeManager* Build(SceneParts& parts, const std::filesystem::path& themesFile);
};
