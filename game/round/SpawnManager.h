// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/round/GameState.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Subscriptions.h"

namespace engine {
class Material;
class RectTransform;
}  // namespace engine
class Course;
class Ingredient;

// Owns the courses and every ingredient of the burger: picks the course of each new ingredient,
// creates it (with a key pickup when one is due), draws the path, turns the player's tap into
// the drop, and clears the field when a game starts or the menu opens.
class SpawnManager : public engine::Behaviour<SpawnManager> {
public:
    static inline SpawnManager* Instance = nullptr;

    static constexpr float DROP_VOLUME = 0.3f;
    static constexpr float DROP_PITCH_MIN = 0.95f;
    static constexpr float DROP_PITCH_MAX = 1.05f;

    // Makes a new key pickup follow the ingredient's middle link; filled by the key pickups
    // when they are in this build.
    static inline std::function<void(engine::SceneObject& key, engine::Transform& middleSegment)>
        FollowIngredient;

    // Scene-configured.
    std::vector<engine::Ref<Ingredient>> IngredientPrefabs;  // object templates
    engine::Ref<engine::RectTransform> SpawnPoint;           // canvas marker of the course origin
    engine::Ref<engine::Transform> IngredientParent;
    engine::Ref<engine::Transform> _courseParent;
    engine::Ref<Course> _tutorialCourse;
    // Development switch: every spawn on the first course found. There is no development
    // editor in this build, so it is cleared at creation like in any release.
    bool _spawnDebugFirst = false;
    engine::Ref<engine::SceneObject> _ingredientKeyPrefab;  // object template
    audio::AudioClipPtr _dropAudio;
    engine::Ref<engine::SceneObject> _pathDotsPrefab;   // one straight piece of the drawn path
    engine::Ref<engine::SceneObject> _multiplayerLine;  // the same for the versus mode
    std::shared_ptr<engine::Material> _lineMaterial;    // shared by the path pieces
    engine::Color _mainLineColor{1, 1, 1, 1};
    engine::Ref<engine::Transform> _lineParent;  // expected at the world origin

    // The ingredient created last.
    engine::Ref<Ingredient> CurrentIngredient;

    void SpawnNext(bool spawnKey);
    // The next course of the shuffled rotation.
    Course* GetNextCourse();
    // The course on the direct child of the course parent with that name; none if there is none.
    Course* GetCourseByName(const std::string& courseName) const;
    // The course's path under `lineParent`, one piece of `_pathDotsPrefab` per step.
    void DrawLines(Course& course, engine::Transform& lineParent);
    // The same in the versus mode's pieces, `_multiplayerLine`.
    void DrawMultiplayerLines(Course& course, engine::Transform& lineParent);

    const std::vector<engine::Ref<Course>>& courses() const { return _courses; }
    int courseIndex() const { return _courseIndex; }
    const std::vector<engine::Ref<engine::SceneObject>>& keys() const { return _keys; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    static void DrawPieces(Course& course, engine::Transform& lineParent, const engine::Ref<engine::SceneObject>& piece);
    void GameManagerOnOnStateChanged(GameState state);
    void CollectCourses();
    void ShuffleCourses();
    void Drop();

    int _courseIndex = 0;
    std::vector<engine::Ref<Course>> _courses;
    // The courses in the hierarchy's order: every shuffle starts from it, so a game's order depends
    // on its own draws only, never on the shuffles before it.
    std::vector<engine::Ref<Course>> _collected;
    engine::Ref<Course> _debugCourse;
    engine::Subscriptions _subscriptions;
    std::vector<engine::Ref<engine::SceneObject>> _keys;
};
