// SPDX-License-Identifier: MIT
#include "platform/net/ServerAddress.h"

#include <charconv>

namespace net {

std::optional<ServerAddress> ServerAddress::Parse(std::string_view text) {
    // The games service on the same HOST:PORT may be named with its scheme.
    for (std::string_view scheme : {"https://", "http://"})
        if (text.substr(0, scheme.size()) == scheme) {
            text.remove_prefix(scheme.size());
            if (!text.empty() && text.back() == '/') text.remove_suffix(1);
        }
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    const std::string_view host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535)
        return std::nullopt;
    return ServerAddress{std::string(host), static_cast<std::uint16_t>(value)};
}

}  // namespace net
