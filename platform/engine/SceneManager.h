// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Scene;

// The state of a background scene load. The scene is built a step a frame (so what is on screen
// keeps moving meanwhile) but appears only when `allowSceneActivation` is true; until then
// progress stops at 0.9, as players expect.
struct AsyncOperation {
    bool allowSceneActivation = true;
    // False holds the building back (an animation that must run smoothly first).
    bool allowBuilding = true;
    float progress = 0;
    bool isDone = false;
};

// Scenes are registered by name with a builder (our scene files are code) and loaded by name.
// Loading removes every object of the previous scene except those kept across loads.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    // A building step that may take several frames: true once it has done its part; until then a
    // background load calls it again the next frame (a plain load at once).
    using Step = std::function<bool(Scene&)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void Register(const std::string& name, Builder builder);
    // A scene built in steps, in order: a load runs them all at once, a background load one a
    // frame.
    void Register(const std::string& name, std::vector<Builder> steps);
    void Register(const std::string& name, std::vector<Step> steps);
    bool Has(const std::string& name) const;
    // Returns false (and logs) for an unknown name.
    bool LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    Scene& activeScene() { return *active_; }
    Scene* buildingScene() { return building_; }

    // Called once a frame by the engine: advances a pending background load.
    void Update();

private:
    void Activate(std::unique_ptr<Scene> next);

    Engine& engine_;
    std::map<std::string, std::vector<Step>> builders_;
    std::unique_ptr<Scene> active_;
    Scene* building_ = nullptr;
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> scene;
        std::size_t step = 0;
        bool built = false;
    };
    std::unique_ptr<Pending> pending_;
};

}  // namespace engine
