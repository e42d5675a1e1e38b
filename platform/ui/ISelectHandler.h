// SPDX-License-Identifier: MIT
#pragma once

namespace engine {

// Implemented by components that take keyboard focus (input fields): told when the event
// system selects their object and when the selection moves elsewhere.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() {}
};

}  // namespace engine
