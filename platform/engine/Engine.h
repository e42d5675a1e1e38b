// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/CoroutineScheduler.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TimerQueue.h"

namespace engine {

// Runs frames. One engine exists at a time (the app's, or a test's); it owns the scenes, the
// timed sequences and delayed calls. Backends (input, physics, tweens, rendering) plug in as
// hooks at their place in the frame:
//   input; per fixed step: FixedUpdate, physics step, contact dispatch; Start; Update; timed
//   sequences and delayed calls; tweens; LateUpdate; render; end-of-frame waits; destroys.
class Engine {
public:
    // FrameStart runs first in a frame, once its time has advanced: what must happen at a frame's
    // boundary (a recorded game starts and takes its inputs there).
    enum class Phase { FrameStart, Input, PhysicsStep, AfterPhysicsStep, Tweens, Render, EndOfFrame };
    using Hook = std::function<void(float deltaTime)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* TryGet();

    // One frame of `deltaTime` unscaled seconds.
    void Tick(float deltaTime);

    int AddHook(Phase phase, Hook hook);
    void RemoveHook(int id);

    SceneManager& scenes() { return *sceneManager_; }
    Scene& activeScene() { return sceneManager_->activeScene(); }
    // Where objects that survive scene loads live.
    Scene& persistentScene() { return persistent_; }
    // Object templates: built once, never run, cloned by Instantiate.
    Scene& templates() { return templates_; }
    // The scene new objects go to: the one being built, or the active scene.
    Scene& creationScene();

    // A per-engine service (tween manager, physics world, ...), made on first use and destroyed
    // with the engine, after the scenes.
    template <class T>
    T& Service() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it == services_.end()) {
            auto made = std::make_shared<T>(*this);
            it = services_.emplace(std::type_index(typeid(T)), made).first;
            serviceOrder_.push_back(made);
        }
        return *static_cast<T*>(it->second.get());
    }
    template <class T>
    T* TryService() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    CoroutineScheduler& coroutines() { return coroutines_; }
    TimerQueue& timers() { return timers_; }

    // Longest frame the fixed step catches up on; beyond it game time slows instead.
    static constexpr float MAX_FRAME_DELTA = 1.0f / 3.0f;
    static constexpr int MAX_STEPS_PER_FRAME = 16;

    bool inTick() const { return inTick_; }

    // Forgets the part of a fixed step the frames so far have run up: the next fixed step falls
    // a whole step of game time from now, whatever came before (a recorded game starts here).
    void ResetFixedStep() { fixedAccumulator_ = 0; }

    // Whether the application is out of the player's sight (minimised, hidden, unfocused). A
    // change is told to every active and enabled component of the live scenes (OnApplicationPause).
    bool applicationPaused() const { return applicationPaused_; }
    void SetApplicationPaused(bool paused);

private:
    friend class SceneManager;
    void RunHooks(Phase phase, float dt);
    template <class F>
    void ForLiveScenes(F&& f);

    struct HookEntry {
        int id;
        Phase phase;
        Hook hook;
    };
    Scene templates_{"Templates", false};
    Scene persistent_{"DontDestroyOnLoad", true};
    std::unique_ptr<SceneManager> sceneManager_;
    CoroutineScheduler coroutines_;
    TimerQueue timers_;
    std::vector<HookEntry> hooks_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;
    int nextHookId_ = 1;
    double fixedAccumulator_ = 0;
    bool inTick_ = false;
    bool applicationPaused_ = false;
};

}  // namespace engine
