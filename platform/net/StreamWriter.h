// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

#include "platform/net/Value.h"

namespace net {

// The values an owned view writes in one send of its serialisation stream.
class StreamWriter {
public:
    template <class T>
    void SendNext(T&& v) {
        values.emplace_back(std::forward<T>(v));
    }
    std::vector<Value> values;
};

}  // namespace net
