// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/input/InputEvent.h"

namespace engine {

// Where input comes from: the window's event pump, or a script. Polled once a frame, at the
// start of the frame, in the order sources were added.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends what happened since the last poll, oldest first.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
