// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace redis {

// A Lua script run atomically by Redis. It travels once per connection (SCRIPT LOAD) and by its
// digest after that; a Redis that restarted and forgot it is given it again.
class RedisScript {
public:
    explicit RedisScript(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    friend class RedisConnection;
    std::string text_;
    std::string sha_;        // as the connection last loaded it
    unsigned loadedOn_ = 0;  // the connection's generation it was loaded on
};

}  // namespace redis
