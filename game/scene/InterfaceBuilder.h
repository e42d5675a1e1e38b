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
// "ToggleMenuGame". Other parts add their own panels under `canvas` and reach these controls
// through the `Interface` it hands back.
class InterfaceBuilder {
public:
    // Names the bot and tests look for.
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
        // The main menu's controls; the ways out wait greyed out until their screens make them live.
        engine::Ref<engine::RectTransform> title;
        engine::Ref<engine::Button> playButton;
        engine::Ref<engine::Button> settingsButton;
        engine::Ref<engine::Text> keyBalance;
        engine::Ref<engine::Button> skinsButton;
        engine::Ref<engine::Button> dailyButton;
        engine::Ref<engine::Button> versusButton;
        engine::Ref<engine::Button> ranksButton;
        engine::Ref<engine::Button> awardsButton;
        engine::Ref<engine::Button> unlockButton;
        // The HUD's: the pause button (on the game buttons, which step aside for the end menu)
        // and the first-game hint.
        engine::Ref<engine::RectTransform> gameButtons;
        engine::Ref<engine::Button> pauseButton;
        engine::Ref<engine::RectTransform> tutorialHint;
        // The end menu's.
        engine::Ref<engine::RectTransform> endCard;
        engine::Ref<engine::Button> endPlayButton;
        engine::Ref<engine::Button> endMenuButton;
        engine::Ref<engine::Button> shareButton;
        engine::Ref<engine::Button> endWatchButton;
        engine::Ref<engine::RectTransform> fader;
    };
    // Builds the canvas and wires GameManager's interface fields and buttons, one screen after
    // the other in the order below.
    static Interface Build(GameManager& game, SettingsManager* settings);

private:
    // The title, PLAY, the settings and key balance on the top row, the row of ways out and
    // UNLOCK A SKIN.
    static void MainMenu(engine::RectTransform& root, Interface& ui);
    // The sound and vibration switches, opened by the main menu's settings button.
    static void SettingsPanel(engine::RectTransform& root, Interface& ui, SettingsManager* settings);
    // The pause button and the first-game hint.
    static void Hud(engine::RectTransform& root, Interface& ui);
    // On a canvas of its own, over every other screen.
    static void PauseMenu(Interface& ui);
    // The burger's price, name and description, PLAY, MENU, SHARE and WATCH.
    static void EndMenu(engine::RectTransform& root, Interface& ui, GameManager& game);
    // The menu/game layouts the canvas animator switches between, and GameManager's links.
    static void Layouts(Interface& ui, GameManager& game);
};
