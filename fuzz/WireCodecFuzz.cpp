// SPDX-License-Identifier: MIT
// fuzz-links: platform_net
// Feeds arbitrary datagrams to the room service's message decoder, with the server's limits and
// with the client's. Decoding must never crash, and whatever it accepts must encode to bytes that
// decode to the same message again (compared as bytes, so NaN values compare equal).
#include <cstddef>
#include <cstdint>

#include "platform/net/WireCodec.h"
#include "platform/net/server/ServerSettings.h"

namespace {
void Check(const uint8_t* data, size_t size, const net::WireLimits& limits) {
    auto first = net::WireCodec::Decode({data, size}, limits);
    if (!first.message) return;
    const auto bytes = net::WireCodec::Encode(*first.message);
    auto second = net::WireCodec::Decode(bytes, net::WireLimits{});
    if (!second.message) __builtin_trap();
    if (net::WireCodec::Encode(*second.message) != bytes) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(data, size, net::ServerSettings::ServerWireLimits());
    Check(data, size, net::WireLimits{});
    return 0;
}
