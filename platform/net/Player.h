// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/PropertyTable.h"

namespace net {

// A member of the current room as this device sees it. The client keeps one record per member
// and updates it in place, so a handle the game holds always shows the latest properties.
struct Player {
    std::int32_t actorNumber = 0;
    std::string nickName;
    PropertyTable customProperties;
    bool isLocal = false;
    bool isMasterClient = false;

    const Value* Get(std::string_view key) const { return customProperties.Get(key); }
};

using PlayerHandle = std::shared_ptr<const Player>;

}  // namespace net
