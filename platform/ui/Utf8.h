// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace engine {

// UTF-8 to code points and back. Malformed input (stray continuation bytes, truncated or
// overlong sequences, surrogates, values past U+10FFFF) is dropped byte by byte rather than
// passed on, so typed text can never carry invalid UTF-8 into labels or the save file.
class Utf8 {
public:
    static std::u32string Decode(const std::string& utf8);
    static std::string Encode(const std::u32string& codePoints);
    static std::string Encode(char32_t codePoint);
};

}  // namespace engine
