// SPDX-License-Identifier: MIT
// What the tests that drive the real main scene share: a fresh run for every case, and finding
// what is on screen.
#pragma once

#include <gtest/gtest.h>

#include "testsupport/HeadlessGame.h"
#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"

class SceneChecks : public ::testing::Test {
protected:
    // Every case is a new profile in a fresh run of the program.
    SceneChecks() { Fresh(); }
    ~SceneChecks() override { Fresh(); }
    static void Fresh() {
        GameManager::hasShownTutorial = false;
        engine::Time::timeScale = 1;
    }

    static engine::SceneObject* Find(testsupport::HeadlessGame& g, const char* name) {
        return g.engine().activeScene().Find(name);
    }
    // On screen: active, and not faded out by a canvas group above it.
    static bool Shown(testsupport::HeadlessGame& g, const char* name) {
        engine::SceneObject* o = Find(g, name);
        return o && o->activeInHierarchy() && engine::CanvasGroup::AlphaAt(*o) > 0.5f;
    }
};
