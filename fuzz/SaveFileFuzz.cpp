// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the save-file decoder. Whatever the file holds, decoding must not crash,
// and the profile it yields (read, mended or new) must write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/progression/SaveFileCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    auto decoded = SaveFileCodec::Decode(bytes);
    auto again = SaveFileCodec::Decode(SaveFileCodec::Encode(decoded.save));
    if (again.outcome != SaveFileCodec::Outcome::Ok || !(again.save == decoded.save)) __builtin_trap();

    // The same bytes as an unscrambled JSON text, so the field reader is reached without the
    // fuzzer first having to learn the wrapper and the mask.
    auto fromJson = SaveFileCodec::FromJson(bytes);
    auto jsonAgain = SaveFileCodec::FromJson(SaveFileCodec::ToJson(fromJson.save));
    if (jsonAgain.outcome != SaveFileCodec::Outcome::Ok || !(jsonAgain.save == fromJson.save))
        __builtin_trap();
    return 0;
}
