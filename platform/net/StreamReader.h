// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/net/Value.h"

namespace net {

// The values a copy reads from one received send of its owner's serialisation stream.
class StreamReader {
public:
    explicit StreamReader(const std::vector<Value>& values) : values_(values) {}
    bool HasNext() const { return next_ < values_.size(); }
    // Nil once the stream is used up, so a short stream reads as "nothing" rather than failing.
    Value ReceiveNext() { return HasNext() ? values_[next_++] : Value{}; }

private:
    const std::vector<Value>& values_;
    std::size_t next_ = 0;
};

}  // namespace net
