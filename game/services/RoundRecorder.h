// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Replay.h"

// The round's recorder as the services see it; the round's replay answers (it sets Instance for
// as long as it exists). The services sit below the round, so they ask through this.
class RoundRecorder {
public:
    static inline RoundRecorder* Instance = nullptr;
    // The player asked to watch a replay file (empty: the game just played); the app opens it.
    static inline engine::Event<const std::string&> WatchRequested;

    // Whether the caller should act on the player's decline at once itself; otherwise it waits
    // for the next frame's start, where it is recorded and obeyed.
    virtual bool RequestDecline() = 0;
    // The last game recorded or played to its end.
    virtual const engine::Replay* last() const = 0;

protected:
    ~RoundRecorder() = default;
};
