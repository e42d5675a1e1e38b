// SPDX-License-Identifier: MIT
#include "platform/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/render/Vertex.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

namespace {
// Flies short-lived quads from an emitter and turns them into meshes. Enabling only marks a play
// as pending; the next Update starts it, and later ones pass the frame time to Simulate, which
// moves and retires particles before emitting new ones. Play, the stream and loop restarts all
// create particles through Emit, which draws on the system's own random generator. Both drawing
// routes share BuildLocalMesh: BuildUiMesh moves its vertices by the object's transform, while
// Draw also projects them through a camera and stays out of overlay canvases.
uint32_t NextSeed() {
    static uint32_t counter = 0;
    return 0x9E3779B9u * ++counter;
}
}  // namespace

ParticleSystem::ParticleSystem() : rng_(NextSeed()) {}

// A clone flies its own sparks: fresh particles and a fresh random stream.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour<ParticleSystem, RenderComponent>(other),
      burstCount(other.burstCount),
      emissionRate(other.emissionRate),
      duration(other.duration),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      maxParticles(other.maxParticles),
      emitterRadius(other.emitterRadius),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      direction(other.direction),
      spread(other.spread),
      startSize(other.startSize),
      endSize(other.endSize),
      lifetimeVariation(other.lifetimeVariation),
      speedVariation(other.speedVariation),
      sizeVariation(other.sizeVariation),
      startRotationRange(other.startRotationRange),
      angularVelocity(other.angularVelocity),
      gravity(other.gravity),
      drag(other.drag),
      startColor(other.startColor),
      endColor(other.endColor),
      sprite(other.sprite),
      useUnscaledTime(other.useUnscaledTime),
      seed(other.seed),
      rng_(other.seed ? other.seed : NextSeed()) {}

// Scales by a random factor: 5 with variation 0.5 gives 2.5 to 7.5. A variation of zero takes no
// random number, so switching one on or off shifts every later draw from the same seed. Above 1
// the result can turn negative, which is why Emit clamps what it gets.
float ParticleSystem::Vary(float value, float variation) {
    if (variation <= 0) return value;
    std::uniform_real_distribution<float> d(-variation, variation);
    return value * (1 + d(rng_));
}

void ParticleSystem::Play() {
    // An explicit Play between enabling and the next Update replaces the pending one, so the burst
    // is not fired twice.
    playPending_ = false;
    // With a nonzero seed each Play restarts the same random sequence; with 0 the stream carries
    // on from where it was.
    if (seed) rng_.seed(seed);
    playing_ = true;
    playTime_ = 0;
    emitCarry_ = 0;
    // Particles from an earlier play are still in flight here and count towards maxParticles.
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // With 990 of 1000 in flight a burst of 20 is cut to 10. At or over the cap the count is zero
    // or negative and the loop does not run.
    count = std::min(count, maxParticles - particleCount());
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // The draw is centred on direction: 90 with a spread of 60 gives angles from 60 to 120
        // degrees.
        float angle = (direction + (unit(rng_) - 0.5f) * spread) * math::DEG2RAD;
        float speed = std::max(0.0f, Vary(startSpeed, speedVariation));
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        if (emitterRadius > 0) {
            // The square root spreads the starts evenly over the disc's area; a plain draw would
            // crowd the centre. A draw of 0.25 lands at half the radius, which encloses a quarter
            // of the area.
            float r = emitterRadius * std::sqrt(unit(rng_));
            float a = unit(rng_) * 2 * math::PI;
            p.position = {std::cos(a) * r, std::sin(a) * r};
        }
        // The floor keeps the lifetime above zero, since BuildLocalMesh divides by it.
        p.lifetime = std::max(0.01f, Vary(startLifetime, lifetimeVariation));
        // A factor around 1, not a length; BuildLocalMesh multiplies it into the blended start and
        // end size.
        p.size = std::max(0.0f, Vary(1, sizeVariation));
        p.rotation = (unit(rng_) * 2 - 1) * startRotationRange;
        p.spin = (unit(rng_) * 2 - 1) * angularVelocity;
        particles_.push_back(p);
    }
}

// Existing particles move before new ones are emitted, so a new particle keeps age 0 and its
// starting place until the next step.
void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        // The clamp stops strong drag over a long step from reversing the motion: drag 5 over 0.5
        // s would give a factor of -1.5.
        if (drag > 0) p.velocity = p.velocity * std::max(0.0f, 1 - drag * dt);
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    playTime_ += dt;
    if (emissionRate > 0) {
        // Only the part of the step inside the duration emits. With duration 1, 0.9 s already
        // played and a step of 0.25, just 0.1 s counts, or 5 particles at 50 per second.
        emitCarry_ += emissionRate * std::min(dt, std::max(0.0f, duration - (playTime_ - dt)));
        int n = static_cast<int>(emitCarry_);
        // The fraction is carried over, so 30 per second at 60 steps per second emits one particle
        // every second step instead of none.
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
    }
    if (playTime_ >= duration) {
        if (loop && duration > 0) {
            // Keeps the overshoot, so loops do not drift: 1.05 of 1 continues at 0.05. A step
            // spanning several durations still gives one burst. The duration test above keeps fmod
            // from dividing by zero.
            playTime_ = std::fmod(playTime_, duration);
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::OnEnable() {
    RenderComponent::OnEnable();
    // Played at the next update, so settings made right after AddComponent apply to it.
    playPending_ = true;
}

void ParticleSystem::OnDisable() {
    RenderComponent::OnDisable();
    playPending_ = false;
    Stop(true);
}

void ParticleSystem::Update() {
    if (playPending_) {
        // Cleared even when playOnAwake is off, so turning that on later has no effect until the
        // object is enabled again.
        playPending_ = false;
        if (playOnAwake) {
            Play();
            // Skips this frame's step, so the burst is first shown at its starting positions.
            return;
        }
    }
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

bool ParticleSystem::InOverlayCanvas() const {
    Canvas* c = sceneObject().GetComponentInParent<Canvas>();
    return c && c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
}

void ParticleSystem::BuildLocalMesh(UiMesh& mesh) const {
    mesh.Clear();
    Rect src;
    float tw = 1, th = 1;
    if (sprite && sprite->texture) {
        src = sprite->textureRect();
        tw = static_cast<float>(sprite->texture->width());
        th = static_cast<float>(sprite->texture->height());
    }
    // The lower corner takes the larger v, because v runs down from the top of the texture.
    Vec2 uvMin = sprite ? Vec2{src.x / tw, src.yMax() / th} : Vec2{0, 1};
    Vec2 uvMax = sprite ? Vec2{src.xMax() / tw, src.y / th} : Vec2{1, 0};
    float groupAlpha = CanvasGroup::AlphaAt(sceneObject());
    for (const Particle& p : particles_) {
        float t = math::Clamp01(p.age / p.lifetime);
        float size = math::Lerp(startSize, endSize, t) * p.size;
        if (size <= 0) continue;
        Color c = math::Lerp(startColor, endColor, t);
        c.a *= groupAlpha;
        float h = size / 2;
        Vec2 corners[4] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
        // Rotated about the particle's own centre first, then moved to its place.
        for (Vec2& k : corners) k = math::RotateZ(Vec3(k), p.rotation).xy() + p.position;
        mesh.AddQuad(corners,
                     {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}}, c);
    }
}

void ParticleSystem::BuildUiMesh(UiMesh& mesh, const Texture*& texture, const Material*& material) const {
    BuildLocalMesh(mesh);
    const Transform& t = transform();
    for (UiVertex& v : mesh.vertices) v.position = t.TransformPoint(Vec3(v.position)).xy();
    texture = sprite && sprite->texture ? sprite->texture.get() : nullptr;
    material = sharedMaterial().get();
}

void ParticleSystem::Draw(RenderDevice& device, const Camera& camera) {
    if (particles_.empty() || InOverlayCanvas()) return;
    UiMesh mesh;
    BuildLocalMesh(mesh);
    const Transform& t = transform();
    std::vector<Vertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const UiVertex& v : mesh.vertices)
        vertices.push_back({camera.WorldToDevicePoint(t.TransformPoint(Vec3(v.position))), v.color, v.uv});
    std::vector<int> indices(mesh.indices.begin(), mesh.indices.end());
    device.DrawTriangles(vertices, indices, sprite && sprite->texture ? sprite->texture.get() : nullptr,
                         sharedMaterial().get());
}

}  // namespace engine
