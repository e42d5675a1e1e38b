// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/round/SwipeData.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Subscriptions.h"
#include "platform/net/Player.h"

namespace engine {
class Camera;
class CanvasGroup;
class Image;
class ParticleSystem;
class RectTransform;
class Text;
}  // namespace engine

// One player's half of the versus screen: its camera and viewport, the name label, the anchors
// the bottom bun, the course and the next ingredient stand on, the camera that follows the
// stack, and the end screen of the half. The host's half stands at x = -1000 and the other
// player's at +1000 on both devices; only which one is drawn at the bottom differs.
//
// The half's texts live on a screen canvas of their own (`_hud`), taken out of the template's
// tree at creation so that scrolling the half's world never moves them.
class MutiplayerInterface : public engine::Behaviour<MutiplayerInterface> {  // sic: the game's own name
public:
    static constexpr float HOST_X = -1000;
    static constexpr float GUEST_X = 1000;
    static constexpr const char* WINNER = "WINNER!";
    static constexpr const char* LOSER = "LOSER!";
    // What a half says when the match did not end by its rounds: whom it happened to.
    static constexpr const char* OPPONENT_LEFT = "Your opponent left the match";
    static constexpr const char* CONNECTION_LOST = "You lost the connection";
    static constexpr const char* OPPONENT_FAULT = "Your opponent's game went wrong";

    engine::Vec2 InterfaceZero{};

    // Scene-configured.
    engine::Ref<engine::Text> _playerName;
    engine::Ref<engine::Text> _winLoseText;
    engine::Ref<engine::Camera> _camera;
    engine::Ref<engine::Transform> BottomBunAnchor;
    engine::Ref<engine::Transform> SpawnAnchor;
    engine::Ref<engine::Transform> LineParent;
    engine::Ref<engine::Transform> _currentCameraOffsetPivot;
    std::vector<engine::Ref<engine::ParticleSystem>> _winExplosions;
    engine::Ref<engine::SceneObject> _disconnectedMessage;
    audio::AudioClipPtr _cheer;
    audio::AudioClipPtr _boo;
    engine::Ref<engine::CanvasGroup> _endButtonsGroup;
    engine::Ref<engine::SceneObject> _waitingForFriendPanel;
    engine::Ref<engine::SceneObject> _playAgainButton;
    engine::Ref<engine::SceneObject> _menuButton;
    std::vector<engine::Ref<engine::Image>> _imagesToRecolor;
    float _cameraSmoothTime = 0.1f;
    float _cameraDragSpeed = 40;
    // The win streak of a winning local half.
    engine::Ref<engine::Text> _winStreakText;
    engine::Ref<engine::CanvasGroup> _winStreakGroup;
    engine::Ref<engine::ParticleSystem> _winStreakEffect;
    // The half's screen canvas and the panel that is laid over this half of the screen.
    engine::Ref<engine::SceneObject> _hud;
    engine::Ref<engine::RectTransform> _half;

    bool ControllingCamera = false;

    // What the end buttons ask for; the match that made the half answers them.
    struct EndAnswers {
        std::function<bool()> friendMatch;    // a rematch waits for the friend; else a new search
        std::function<void()> searchAgain;
        std::function<void()> waitForFriend;
        std::function<void()> menu;
    };
    EndAnswers Answers;

    void Init(const net::PlayerHandle& player);
    void SetNewHighestIngredient(engine::Transform* newHighest);
    // `result` is WINNER, LOSER or empty (nobody can tell); `message` (empty for none) is shown
    // under it.
    engine::Coroutine ShowEndGameScreen(std::string result, std::string message);
    // After the end screen has begun: a message of this half, shown now or when its turn comes.
    void ShowMessage(const std::string& message);
    // No rematch can come (the friend left): the wait for one ends and only MENU is offered.
    void NoRematch();
    engine::Vec3 GetBurgerCenter() const;
    engine::Coroutine WinExplosions();
    void ShowWinStreak();
    void PlayAgainClicked();
    void MenuClicked();
    void SwipeManagerOnSwipe(SwipeData data);
    // Whether a screen height (pixels from the bottom) lies in this player's half.
    bool OnMyHalf(float screenY) const;

    bool isMine() const { return _isMine; }
    bool isHost() const { return _isHost; }
    engine::Camera* camera() const { return _camera.get(); }
    engine::Transform* pivot() const { return _currentCameraOffsetPivot.get(); }
    bool showingEndScreen() const { return ControllingCamera; }
    const std::string& resultText() const;
    // The message shown under the result, empty when none is.
    std::string messageText() const;
    bool waitingForFriend() const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    bool _isMine = false;
    bool _isHost = false;
    engine::Vec3 _cameraSpawnOffset{};
    engine::Vec3 _spawnOffset{};
    bool _lerpingCamera = false;
    float _cameraX = 0, _cameraZ = 0;
    engine::Vec3 _uncontrolledVelocity{};
    engine::Vec3 _scrollDir{};
    bool _mouseDownOnScreen = false;
    std::string _message;
    bool _messageDue = false;   // the end screen has come to its message
    bool _buttonsDue = false;   // the end screen has come to its buttons
    bool _rematchOff = false;
    engine::Subscriptions _subscriptions;
    void ShowEndButtons();
};
