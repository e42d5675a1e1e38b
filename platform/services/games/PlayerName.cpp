// SPDX-License-Identifier: MIT
#include "platform/services/games/PlayerName.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace services {

namespace {

bool Shown(UChar32 c) {
    const auto kind = u_charType(c);
    return kind != U_CONTROL_CHAR && kind != U_FORMAT_CHAR && kind != U_SURROGATE;
}

// The next character at `i` (moved past it), or a negative value for invalid UTF-8.
UChar32 Next(const std::string& s, std::int32_t& i) {
    UChar32 c = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    U8_NEXT(bytes, i, static_cast<std::int32_t>(s.size()), c);
    return c;
}

}  // namespace

bool PlayerName::Acceptable(const std::string& name) {
    if (name.size() > INT32_MAX) return false;
    std::int32_t i = 0;
    while (i < static_cast<std::int32_t>(name.size())) {
        UChar32 c = Next(name, i);
        if (c < 0 || !Shown(c)) return false;
    }
    return true;
}

std::string PlayerName::Clean(const std::string& raw, std::size_t maxBytes) {
    std::string out;
    if (raw.size() > INT32_MAX) return out;
    std::int32_t i = 0;
    while (i < static_cast<std::int32_t>(raw.size())) {
        const std::int32_t start = i;
        UChar32 c = Next(raw, i);
        if (c < 0) break;
        if (!Shown(c)) continue;
        const auto length = static_cast<std::size_t>(i - start);
        if (out.size() + length > maxBytes) break;
        out.append(raw, static_cast<std::size_t>(start), length);
    }
    return out;
}

}  // namespace services
