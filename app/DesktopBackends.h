// SPDX-License-Identifier: MIT
#pragma once

#include "game/scene/SceneBackends.h"

// The backends of a run on this machine, for the main scene: SDL's desktop links, curl for the
// version check, the analytics queue in the data directory and the desktop's reminders (kept in
// the data directory and never shown by a headless run).
class DesktopBackends {
public:
    static SceneBackends Make();
};
