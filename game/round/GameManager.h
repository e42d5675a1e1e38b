// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/round/GameState.h"
#include "platform/engine/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Subscriptions.h"

namespace audio {
class AudioClip;
}
namespace engine {
class Animator;
class Button;
class CanvasGroup;
class EdgeCollider2D;
class RectTransform;
class Text;
}  // namespace engine

// The controller of one single-player burger: owns the state, changes it through ChangeState
// only, decides between the one continue of a game and its end, and builds the end of the game.
class GameManager : public engine::Behaviour<GameManager> {
public:
    using StateChanged = engine::Event<GameState>;
    using Clip = std::shared_ptr<audio::AudioClip>;

    static inline GameManager* Instance = nullptr;
    // Raised inside ChangeState after State is stored and before the new state's action runs.
    static inline StateChanged OnStateChanged;
    // Set when any ingredient first reaches PlayerTurn; never cleared while the program runs.
    static inline bool hasShownTutorial = false;

    static constexpr const char* MENU_GAME_TRIGGER = "ToggleMenuGame";
    static constexpr const char* START_BURGER_NAME = "Hopeless Burger";
    static constexpr const char* START_BURGER_DESC = "You get what you pay for I suppose...";
    static constexpr float KILL_OFFSET_IN_GAME = -6.0f;
    static constexpr float TOP_BUN_HEIGHT = 7.0f;
    static constexpr float FADER_SECONDS = 0.2f;

    // Current state; the scene starts it at Nothing so the first frame's MainMenu runs in full.
    GameState State = GameState::MainMenu;
    engine::Ref<engine::Transform> HighestIngredient;
    int score = 0;
    bool UsedContinue = false;

    // Scene-configured.
    engine::Ref<engine::SceneObject> _tutorialObject;
    engine::Ref<engine::Animator> _canvasAnimator;
    engine::Ref<engine::RectTransform> _bottomBunPivot;
    engine::Ref<engine::Transform> _bottomBun;
    engine::Ref<engine::EdgeCollider2D> _killCollider;
    Clip _success;
    Clip _orderUpClip;
    Clip plonkwich;
    std::vector<engine::Ref<engine::CanvasGroup>> _enableForShare;
    std::vector<engine::Ref<engine::CanvasGroup>> _disableForShare;
    engine::Ref<engine::CanvasGroup> _fader;
    engine::Ref<engine::SceneObject> _tutorialArrow;
    engine::Ref<engine::Button> _optionsButton;
    engine::Ref<engine::SceneObject> _topBun;  // object template
    Clip _servedClip;
    Clip _badServedClip;
    engine::Ref<engine::Text> _sharePrice;
    engine::Ref<engine::Text> _shareTitle;
    engine::Ref<engine::Text> _shareDesc;
    engine::Ref<engine::SceneObject> _unlockNewIngredientButton;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ChangeState(GameState state);
    void Play();
    void ContinueHandlePlay();
    void HandleLoseCondition();
    void ContinuePressed();
    void SetHighestIngredient(engine::Transform* newIngredientTransform);
    // The top of the stack: its y and the point (0, y).
    std::pair<float, engine::Vec2> GetBurgerHeight() const;
    float GetHighest() const { return _highestIngredientY; }
    void MenuFromShare();
    void Menu();
    void TogglePause();
    // The pause and resume of the pause menu (in a recorded game, from the next frame on).
    void SetPaused(bool paused);
    // Paused, or about to be at the next frame's start.
    bool Paused() const;
    // Out of the player's sight (minimised, another window in front): a game waits in the pause
    // menu, as after the pause button, until the player resumes it.
    void OnApplicationPause(bool paused) override;
    void DestroyTutorialArrow();
    // The first-run hint belongs to the main menu's world: the versus mode, whose cameras the
    // hint would follow onto the split screen, hides it while it is open. Nothing once destroyed.
    void ShowTutorialArrow(bool shown);
    void ToggleNewIngredientButton();
    void PerformEndOfGame();
    void ToggleSharePanel(bool on);

    // The height sent to the height leaderboard: rounded half to even, as the service expects.
    static int64_t BurgerHeightForLeaderboard(float referenceY, float bottomBunY);
    // What the height leaderboard gets for the burger as it stands now.
    int64_t BurgerHeightNow() const;

    GameState lastState() const { return _lastState; }
    engine::Ref<engine::SceneObject> topBunSpawn() const { return _topBunSpawn; }

private:
    void MainMenuAction();
    void VictoryAction();
    void PlayClip(const Clip& clip);
    void MoveBottomBunTo(float y);
    // The continue screen off, and what it hid back on.
    void HideContinueScreen();
    void ApplyKillCollider(GameState state);
    void FireMenuGameTrigger();
    void KeysUpdatedHandler(int keys);
    // The top of the burger for the end of a game: the highest ingredient's first point, or the bun.
    engine::Transform* EndReference() const;

    float _highestIngredientY = 0;
    bool _firstStart = true;
    bool _playing = false;
    GameState _lastState = GameState::Nothing;
    bool _comingFromAd = false;
    bool _calledHandleThisRound = false;
    engine::Ref<engine::SceneObject> _topBunSpawn;
    engine::Subscriptions _keysUpdated;  // while enabled
    engine::Subscriptions _lowerParts;   // the continue's video and decline, the unlock's hint: while it lives
};
