// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "RoundPlayScene.h"
#include "game/round/IngredientKey.h"
#include "game/round/ScoreManager.h"
#include "game/round/ScoreNumber.h"
#include "game/round/TastyText.h"
#include "game/round/TopBun.h"
#include "game/scene/ScoreSceneBuilder.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"

namespace roundtest {

// The round with the score display, the key pickups and the top bun, as the main scene puts
// them in (no interface canvas: the score makes its own).
class ScorePlayScene : public RoundPlayScene {
protected:
    ScorePlayScene() {
        for (const char* name : {"tasty_1", "tasty_2", "tasty_3", "key_pickup", "top_bun_bounce"})
            sounds.Add(ShortClip(name));
        score = ScoreSceneBuilder::Build(sounds, *game);
        Frames(1);
    }
    ~ScorePlayScene() override {
        TopBun::Links = {};
        TastyText::DarkThemeActive = {};
        SpawnManager::FollowIngredient = {};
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
