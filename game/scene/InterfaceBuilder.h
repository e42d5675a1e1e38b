// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

class GameManager;
class SettingsManager;
namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class RectTransform;
class Text;
struct Sprite;
}  // namespace engine

// The interface of a round, on one portrait canvas: the main menu, the in-game HUD, the pause
// menu, the end menu and the settings panel, with the menu/game layouts switched by
// "ToggleMenuGame". Other parts add their own panels under `canvas` and find these by name.
class InterfaceBuilder {
public:
    // Names the bot and other parts look for.
    static constexpr const char* CANVAS = "Canvas";
    static constexpr const char* PLAY_BUTTON = "PlayButton";
    static constexpr const char* END_PLAY_BUTTON = "EndPlayButton";
    static constexpr const char* END_MENU_BUTTON = "EndMenuButton";
    static constexpr const char* END_WATCH_BUTTON = "EndWatchButton";
    static constexpr const char* PAUSE_BUTTON = "PauseButton";
    static constexpr const char* UNLOCK_BUTTON = "UnlockButton";
    static constexpr const char* TUTORIAL_HINT = "TutorialHint";
    // The pause menu's canvas, over the interface canvas (0) and under the house video.
    static constexpr int PAUSE_SORTING_ORDER = 10;

    struct Interface {
        engine::Ref<engine::Canvas> canvas;
        engine::Ref<engine::RectTransform> mainMenu;
        engine::Ref<engine::RectTransform> hud;
        engine::Ref<engine::RectTransform> pauseMenu;
        engine::Ref<engine::RectTransform> endMenu;
        engine::Ref<engine::RectTransform> settingsPanel;
    };

    // Builds the canvas and wires GameManager's interface fields and buttons.
    static Interface Build(GameManager& game, SettingsManager* settings);

    // A rounded button with a label; clicks play the interface click.
    static engine::Button* MakeButton(const std::string& name, engine::RectTransform& parent,
                                      engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                                      const std::string& label, engine::Color color, int fontSize = 70);
    static engine::Text* MakeText(const std::string& name, engine::RectTransform& parent, engine::Vec2 anchor,
                                  engine::Vec2 position, engine::Vec2 size, const std::string& text,
                                  int fontSize, engine::Color color, bool bold = false);
    static engine::RectTransform* MakePanel(const std::string& name, engine::RectTransform& parent);
    // A white rounded rectangle, tinted by the image colour and stretched by its borders.
    static std::shared_ptr<engine::Sprite> RoundedSprite();
    // Our key, drawn in white for tinting.
    static std::shared_ptr<engine::Sprite> KeySprite();
};
