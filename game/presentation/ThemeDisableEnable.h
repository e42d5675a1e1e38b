// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

// A pair of objects of which each theme shows one. Mind the pairing: the object under `Light`
// is the one shown in the Dark theme, and the one under `Dark` is shown in the Light theme
// (each names the theme it stands out against).
struct ThemeDisableEnable {
    std::string FriendlyTitle;
    engine::Ref<engine::SceneObject> Light;
    engine::Ref<engine::SceneObject> Dark;
};
