// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/services/games/HttpServerRequest.h"
#include "platform/services/games/HttpServerResponse.h"

namespace services {

// Method and path pattern to handler. A path no route matches is 404; a path some route matches
// under another method is 405 with an Allow header naming the methods it takes.
class HttpRoutes {
public:
    using Handler = std::function<void(const HttpServerRequest&, HttpServerResponse&)>;

    // `pattern` must match the whole path; its groups become the request's matches.
    void Add(std::string method, const std::string& pattern, Handler handler);
    // Calls the matching handler with `req.matches` filled, or writes the 404 or 405 refusal.
    void Dispatch(HttpServerRequest req, HttpServerResponse& res) const;

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace services
