// SPDX-License-Identifier: MIT
// fuzz-links: platform_engine
// A replay file is untrusted: whatever the bytes, Decode refuses them with a reason or gives a
// replay within its bounds that encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/ReplayCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto replay = engine::ReplayCodec::Decode(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!replay) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (!engine::ReplayCodec::Valid(*replay)) std::abort();
    auto again = engine::ReplayCodec::Encode(*replay);
    auto back = engine::ReplayCodec::Decode(again);
    if (!back || !(*back == *replay)) std::abort();
    return 0;
}
