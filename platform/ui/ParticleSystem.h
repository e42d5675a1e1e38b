// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/RenderComponent.h"
#include "platform/ui/IUiDrawable.h"

namespace engine {

struct Sprite;

// Bursts of small sprites (or plain squares): a burst when played, optionally a steady stream
// while playing, each particle flying from the emitter with its own speed, direction, size,
// spin and life, pulled by gravity, its size and colour blending from start to end over its
// life. Under a canvas it draws with the interface in hierarchy order (units are canvas units);
// elsewhere it draws in the world through the cameras (units are world units). Particles live
// in the emitter's local space, so they move with it.
//
// Particles use their own random numbers: how many sparks fly never shifts the game's sequence.
class ParticleSystem : public Behaviour<ParticleSystem, RenderComponent>, public IUiDrawable {
public:
    // Emission.
    int burstCount = 20;
    float emissionRate = 0;   // particles per second after the burst, while playing
    float duration = 1;       // seconds a play lasts (the stream stops after it)
    bool loop = false;        // a looping play bursts again every duration
    bool playOnAwake = true;  // plays whenever the object is shown (at its next update)
    int maxParticles = 1000;
    float emitterRadius = 0;  // particles start anywhere within this disc

    // Each particle.
    float startLifetime = 1;
    float startSpeed = 5;
    float direction = 90;  // degrees from +x, counter-clockwise
    float spread = 360;    // degrees of the cone around direction
    float startSize = 0.2f;
    float endSize = 0;
    // Fractions of the start values by which each particle may differ (0.25: +-25 %).
    float lifetimeVariation = 0.25f;
    float speedVariation = 0.5f;
    float sizeVariation = 0.25f;
    float startRotationRange = 180;  // +- degrees
    float angularVelocity = 0;       // +- degrees per second
    Vec2 gravity{0, -9.81f};         // units per second squared
    float drag = 0;                  // fraction of velocity lost per second
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    std::shared_ptr<Sprite> sprite;

    bool useUnscaledTime = false;
    // 0 picks a seed from the order systems were made, which replays the same from run to run.
    uint32_t seed = 0;

    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    void Play();
    // Ends emission; the particles in flight finish unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    // Playing, or particles still in flight.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Advances the simulation by `dt` seconds (Update does, with the frame's time).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Draw(RenderDevice& device, const Camera& camera) override;
    void BuildUiMesh(UiMesh& mesh, const Texture*& texture, const Material*& material) const override;

    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1, size = 1, rotation = 0, spin = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    bool InOverlayCanvas() const;
    void BuildLocalMesh(UiMesh& mesh) const;
    float Vary(float value, float variation);

    std::vector<Particle> particles_;
    float playTime_ = 0;
    float emitCarry_ = 0;
    bool playing_ = false;
    bool playPending_ = false;
    std::mt19937 rng_;
};

}  // namespace engine
