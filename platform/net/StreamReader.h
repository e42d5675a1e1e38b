// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/net/Value.h"

namespace net {

// The values a copy reads from one received send of its owner's serialisation stream.
class StreamReader {
public:
    explicit StreamReader(const std::vector<Value>& values) : _values(values) {}
    bool HasNext() const { return _next < _values.size(); }
    // Nil once the stream is used up, so a short stream reads as "nothing" rather than failing.
    Value ReceiveNext() { return HasNext() ? _values[_next++] : Value{}; }

private:
    const std::vector<Value>& _values;
    std::size_t _next = 0;
};

}  // namespace net
