// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Strict conversions between UTF-8 (files, the rest of the game) and UTF-16 (the code units the
// save file's scrambling works on). Malformed input is refused rather than patched, so a damaged
// file is recognised as damaged.
class TextEncoding {
public:
    // Refuses overlong forms, encoded surrogates, values past U+10FFFF and cut-off sequences.
    static std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
    // Refuses unpaired surrogates.
    static std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);
};
