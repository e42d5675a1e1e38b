// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace services {

// One request as the games service's handlers see it, read whole by HttpFront.
struct HttpServerRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target without its query
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    // The client the limits count: the peer's address, or the player's behind a trusted proxy.
    std::string remote_addr;
    // The route's captured parts; [0] is the whole path.
    std::vector<std::string> matches;

    // The first header of that name (any case), or "".
    std::string get_header_value(const std::string& name) const {
        for (const auto& [key, value] : headers) {
            if (key.size() != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < key.size() && same; ++i)
                same = key[i] == static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i]);
            if (same) return value;
        }
        return {};
    }
};

}  // namespace services
