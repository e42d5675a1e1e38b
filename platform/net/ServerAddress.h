// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// HOST:PORT as users type it (`--server`, PLONKWICH_SERVER).
struct ServerAddress {
    std::string host;
    std::uint16_t port = 0;

    // "host:port" with a port of 1 to 65535 (ENet 1.3 speaks IPv4 only, so no bracketed forms),
    // optionally written "https://host:port" or "http://host:port" (which the games service on the
    // same port number speaks). Returns nothing for anything else.
    static std::optional<ServerAddress> Parse(std::string_view text);
    std::string ToString() const { return host + ":" + std::to_string(port); }
    bool operator==(const ServerAddress&) const = default;
};

}  // namespace net
