// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace services {

// Standard base64 (with padding), as a JSON body carries bytes: OpenSSL's coder.
class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // Nothing for text that is not whole, padded base64.
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace services
