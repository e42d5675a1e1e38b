// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/net/Value.h"

namespace net {

// The values an owned view writes in one send of its serialisation stream.
class StreamWriter {
public:
    void SendNext(Value v) { values.push_back(std::move(v)); }
    std::vector<Value> values;
};

}  // namespace net
