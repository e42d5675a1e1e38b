// SPDX-License-Identifier: MIT
#include "platform/services/GamesAddress.h"

#include <arpa/inet.h>

#include <charconv>

namespace services {

std::optional<GamesAddress> GamesAddress::Parse(std::string_view url) {
    GamesAddress a;
    if (url.rfind("https://", 0) == 0) {
        a.https = true;
        url.remove_prefix(8);
    } else if (url.rfind("http://", 0) == 0) {
        url.remove_prefix(7);
    } else {
        return std::nullopt;
    }
    if (url.find_first_of("?#@ \t\r\n\\") != std::string_view::npos) return std::nullopt;
    const auto slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : url.substr(slash);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    a.path = std::string(path);

    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        a.host = std::string(authority.substr(1, close - 1));
        in6_addr six{};
        if (inet_pton(AF_INET6, a.host.c_str(), &six) != 1) return std::nullopt;
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else {
        const auto colon = authority.find(':');
        a.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (port.empty() || port.find(':') != std::string_view::npos) return std::nullopt;
        }
    }
    if (a.host.empty()) return std::nullopt;
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535)
            return std::nullopt;
        a.port = static_cast<std::uint16_t>(value);
    }
    return a;
}

std::string GamesAddress::BaseUrl() const {
    const bool six = host.find(':') != std::string::npos;
    return std::string(https ? "https://" : "http://") + (six ? "[" + host + "]" : host) +
           (port ? ":" + std::to_string(port) : "") + path;
}

bool GamesAddress::Loopback() const {
    std::string lower;
    for (char c : host) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower == "localhost") return true;
    in_addr four{};
    if (inet_pton(AF_INET, host.c_str(), &four) == 1) return (ntohl(four.s_addr) >> 24) == 127;
    in6_addr six{};
    if (inet_pton(AF_INET6, host.c_str(), &six) == 1) return IN6_IS_ADDR_LOOPBACK(&six);
    return false;
}

bool GamesAddress::MaySendSecret(std::string* refusal) const {
    if (https || Loopback()) return true;
    if (refusal) {
        *refusal = "will not send this device's secret in the clear to " + host +
                   ": give the games service an https:// address (--server https://HOST:PORT or --games-url)";
    }
    return false;
}

}  // namespace services
