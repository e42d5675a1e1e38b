// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/round/ScoreLevels.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace engine {
class ParticleSystem;
struct Sprite;
}  // namespace engine
class ScoreNumber;
class TastyText;

// Shows the running score as a row of digit pictures, celebrates every point with particle
// bursts, and follows the burger up the score level table: reaching a level's exact score plays
// one of its sounds, makes it the burger's name and description, and floats its first word up
// from the top of the stack.
class ScoreManager : public engine::Behaviour<ScoreManager> {
public:
    static inline ScoreManager* Instance = nullptr;

    // Floating words start this far above the top of the stack.
    static constexpr float TEXT_HEIGHT = 2.0f;
    static constexpr float LUCKY_DELAY = 0.2f;
    static constexpr const char* LUCKY = "LUCKY!";

    // Scene-configured.
    std::vector<std::shared_ptr<engine::Sprite>> _numberImages;  // entry d shows the digit d
    engine::Ref<engine::Transform> _scoreParent;                 // the digits, left to right
    engine::Ref<ScoreNumber> _scoreNumberPrefab;                 // object template
    std::vector<engine::Ref<engine::ParticleSystem>> _scoreChangeEffects;
    std::vector<ScoreLevels> _scoreLevels;
    // The sounds the levels name.
    std::unordered_map<std::string, audio::AudioClipPtr> _levelClips;
    engine::Ref<TastyText> _tastyText;  // object template
    engine::Ref<TastyText> _luckyText;  // object template

    // The level of the running game: the start level the game manager sets, then the last
    // level reached.
    ScoreLevels CurrentScoreLevel;

    void SetScoreText(int score);
    // "LUCKY!" over the stack, a moment after a landing that only just made it.
    void ShowLuckyText();
    // The digit pictures of `number`, most significant first.
    std::vector<std::shared_ptr<engine::Sprite>> GetNumberImages(int number) const;
    // The achievement of the current level (empty: none).
    const std::string& GetCurrentScoreId() const { return CurrentScoreLevel.AchievementId; }

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Coroutine LuckyAfterWait();
    void FloatText(const engine::Ref<TastyText>& prefab, const std::string& text);
    void PlayLevelClip(const ScoreLevels& level);
};
