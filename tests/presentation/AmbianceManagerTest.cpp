// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "game/presentation/AmbianceManager.h"
#include "tests/presentation/PresentationScene.h"

TEST_F(PresentationTest, FirstAmbienceSurvivesAndALaterCopyRemovesItself) {
    audio::AudioSource* firstSource = nullptr;
    AmbianceManager* first = BuildAmbiance(MakeClip("ambiance", 8.0), &firstSource);
    EXPECT_EQ(AmbianceManager::Instance, first);
    EXPECT_EQ(&first->sceneObject().scene(), &engine.persistentScene());
    EXPECT_TRUE(firstSource->isPlaying());

    audio::AudioSource* secondSource = nullptr;
    engine::Ref<AmbianceManager> second = BuildAmbiance(MakeClip("other", 8.0), &secondSource);
    EXPECT_FALSE(secondSource->isPlaying()) << "the copy's ambience does not play alongside";
    engine.Tick(0.02f);
    EXPECT_FALSE(second) << "the copy removed its own object";
    EXPECT_EQ(AmbianceManager::Instance, first);
    EXPECT_TRUE(firstSource->isPlaying());
}

TEST_F(PresentationTest, AmbienceVolumeIsSetNeverStoppedOrStarted) {
    audio::AudioSource* source = nullptr;
    AmbianceManager* manager = BuildAmbiance(MakeClip("ambiance", 8.0), &source);
    const auto plays = device->playCount();
    manager->ToggleAmbiance(false);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    EXPECT_TRUE(source->isPlaying());
    manager->ToggleAmbiance(true);
    EXPECT_FLOAT_EQ(source->volume(), AmbianceManager::AMBIANCE_VOLUME);
    EXPECT_EQ(device->playCount(), plays) << "turning the volume never restarts the loop";

    // With its source gone the switch has nothing to turn, and nothing breaks.
    engine::Destroy(source);
    engine.Tick(0.02f);
    manager->ToggleAmbiance(true);
}

TEST_F(PresentationTest, RemovedAmbienceFreesItsPlace) {
    AmbianceManager* first = BuildAmbiance(MakeClip("ambiance", 8.0));
    engine::Destroy(first->sceneObject());
    engine.Tick(0.02f);
    EXPECT_EQ(AmbianceManager::Instance, nullptr);
    AmbianceManager* next = BuildAmbiance(MakeClip("ambiance", 8.0));
    EXPECT_EQ(AmbianceManager::Instance, next);
}
