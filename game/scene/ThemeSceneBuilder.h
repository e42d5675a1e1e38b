// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

class ThemeManager;

// Puts the theme into the scene being built: ThemeManager with the colour sets of
// content/themes.json, the main camera's background marked as the theme's background, and the
// theme control (a sun or a moon, as the theme in force) at the top left of the main menu, beside the settings.
// Everything else joins in by carrying a ThemeElement.
class ThemeSceneBuilder {
public:
    static constexpr const char* CANVAS = "Canvas";
    static constexpr const char* MENU_PANEL = "MainMenu";
    static constexpr const char* THEME_BUTTON = "ThemeButton";

    static ThemeManager* Build();
    // The same, with the colour sets read from `themesFile`.
    static ThemeManager* Build(const std::filesystem::path& themesFile);
};
