// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// Where the game's games-service client sends its calls: http(s)://HOST[:PORT][/PATH], as given by
// --games-url, PLONKWICH_GAMES_URL, or derived from --server. It also decides whether the device
// secret may go there: over HTTPS anywhere, over plain HTTP only to this machine.
struct GamesAddress {
    bool https = false;
    std::string host;    // a name, an IPv4 address, or an IPv6 one without brackets
    std::uint16_t port = 0;
    std::string path;    // "" or "/prefix", never ending in '/'

    // Nothing for anything that is not http or https with a host (no user, query or fragment).
    static std::optional<GamesAddress> Parse(std::string_view url);
    std::string BaseUrl() const;
    // localhost, 127.0.0.0/8 or ::1, written as such: a name that merely resolves there does not
    // count, since what it resolves to is not ours to trust.
    bool Loopback() const;
    // Whether the device secret may be sent here; when not, why (for the player or operator).
    bool MaySendSecret(std::string* refusal = nullptr) const;
};

}  // namespace services
