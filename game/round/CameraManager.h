// SPDX-License-Identifier: MIT
#pragma once

#include "game/round/GameState.h"
#include "game/round/SwipeData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subscriptions.h"

namespace engine {
class Camera;
}

// Moves the main camera along y only: above the top of the stack during a game, onto the top of
// the finished burger at the end (where swipes drag the view), and back to rest on the menu. A
// burger too tall to show whole under the end card, above the end buttons, is framed whole in
// that band instead: the view steps back (a larger orthographic size) until it fits.
class CameraManager : public engine::Behaviour<CameraManager> {
public:
    static inline CameraManager* Instance = nullptr;
    static constexpr engine::Vec3 DefaultPos{0, 0, -10};

    engine::Ref<engine::Camera> _camera;
    float _ingredientOffset = 10;
    float smoothTime = 0.3f;
    bool TrackingProgress = false;
    bool ControllingCamera = false;
    // How far the view travels for the finger's travel on the end screen: 1 is as far, in the
    // world units the camera shows over that many pixels.
    float _cameraDragSpeed = 1;

    // The end screen's free band, as shares of the view's height: its top below the view's top
    // (under the end card) and its bottom above the view's bottom (over the buttons).
    static constexpr float END_BAND_TOP = 0.36f;
    static constexpr float END_BAND_BOTTOM = 0.34f;
    // Room kept above the top ingredient (the top bun and its pick) and below the bottom bun.
    static constexpr float END_ROOM_ABOVE = 3.5f;
    static constexpr float END_ROOM_BELOW = 2.2f;

    void ToggleTracking(bool track);
    void ShowWholeBurger();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;
    void RemapReferences(const engine::CloneMap& map) override;

    engine::Vec3 target() const { return _target; }
    float targetSize() const { return _targetSize; }

    // The critically damped follow of game engines, one axis; `velocity` carries between calls.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

private:
    void GameManagerOnOnStateChanged(GameState state);
    void SwipeManagerOnSwipe(SwipeData data);
    float WorldUnitsPerPixel() const;

    engine::Vec3 _target{};
    engine::Vec3 _velocity{};
    engine::Vec2 _resetPoint{};
    float _defaultSize = 0;
    float _targetSize = 0;
    float _sizeVelocity = 0;
    engine::Subscriptions _subscriptions;
};
