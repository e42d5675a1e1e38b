// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "RoundPlayScene.h"
#include "game/presentation/ThemeManager.h"
#include "game/round/IngredientKey.h"
#include "game/round/ScoreManager.h"
#include "game/round/ScoreNumber.h"
#include "game/round/TastyText.h"
#include "game/round/TopBun.h"
#include "game/scene/RoundSceneBuilder.h"
#include "game/scene/ScoreSceneBuilder.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/ui/Image.h"

namespace roundtest {

// The round with the score display, the key pickups and the top bun, as the main scene puts
// them in (no interface canvas: the score makes its own).
class ScorePlayScene : public RoundPlayScene {
protected:
    ScorePlayScene() {
        for (const char* name : {"tasty_1", "tasty_2", "tasty_3", "key_pickup", "top_bun_bounce"})
            sounds.Add(MakeClip(name, 0.1));
        score = ScoreSceneBuilder::Build(sounds, parts);
        Frames(1);
    }
    ~ScorePlayScene() override {
        ThemeManager::CurrentTheme = Theme::Light;
        SpawnManager::FollowIngredient = {};
    }

    // Lets the travelling ingredient go level, over the stack (`x` off its middle).
    void DropOnTheStack(float x = 0) {
        Current()->transform().SetPosition({x, game->GetHighest() + 2.5f, 0});
        input->KeyPressNow(engine::Key::G);
        Frames(1);
        ASSERT_EQ(game->State, GameState::Falling);
    }
    // Sends the travelling ingredient off the side of the stack to the kill line, starting a little
    // above the line's thickness so the fall is short. Ends in Continue (the first loss) or
    // GameOver (the second).
    void LoseCurrent() {
        engine::Ref<engine::SceneObject> root = &Current()->sceneObject();
        float killLine = game->_killCollider->transform().position().y + game->_killCollider->offset().y;
        root->transform().SetPosition({9.5f, killLine + RoundSceneBuilder::KILL_LINE_RADIUS + 1.5f, 0});
        input->KeyPressNow(engine::Key::G);
        Frames(1);
        ASSERT_EQ(game->State, GameState::Falling);
        ASSERT_TRUE(RunUntil([&] { return !root; }, 600)) << "it fell through the kill line";
        ASSERT_TRUE(game->State == GameState::Continue || game->State == GameState::GameOver);
    }
    // Every live component of a type in the active scene.
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        for (engine::SceneObject* root : engine.activeScene().RootObjects())
            if (!root->pendingDestroy())
                for (T* c : root->GetComponentsInChildren<T>()) out.push_back(c);
        return out;
    }
    // The live key pickups.
    std::vector<IngredientKey*> Keys() { return All<IngredientKey>(); }
    const Models::SaveData& Profile() const { return SaveManager::Instance->SaveData; }

    ScoreManager* score = nullptr;
};

}  // namespace roundtest
