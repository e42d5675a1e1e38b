// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace services {

// The answer a handler writes; HttpFront sends it.
struct HttpServerResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;

    void set_content(std::string text, const std::string& type) {
        body = std::move(text);
        contentType = type;
    }
    void set_header(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
};

}  // namespace services
