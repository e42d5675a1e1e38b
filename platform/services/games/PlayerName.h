// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace services {

// The rules for a name shown on other players' leaderboards: valid UTF-8 with no control
// characters (C0, DEL, C1) and no format characters (Unicode category Cf: bidirectional
// overrides and isolates, zero-width joiners and spaces, the byte-order mark, tags...), which
// would let a name reorder or hide parts of the text around it on someone else's board.
class PlayerName {
public:
    // Whether `name` may be shown as it is.
    static bool Acceptable(const std::string& name);
    // `raw` with every character Acceptable refuses left out, cut at a character boundary to at
    // most `maxBytes`; invalid UTF-8 ends the name where it starts.
    static std::string Clean(const std::string& raw, std::size_t maxBytes);
};

}  // namespace services
