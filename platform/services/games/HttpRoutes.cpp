// SPDX-License-Identifier: MIT
#include "platform/services/games/HttpRoutes.h"

namespace services {

void HttpRoutes::Add(std::string method, const std::string& pattern, Handler handler) {
    routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

void HttpRoutes::Dispatch(HttpServerRequest req, HttpServerResponse& res) const {
    std::string allowed;
    for (const auto& route : routes_) {
        std::smatch m;
        if (!std::regex_match(req.path, m, route.pattern)) continue;
        if (route.method != req.method) {
            if (allowed.find(route.method) == std::string::npos) allowed += (allowed.empty() ? "" : ", ") + route.method;
            continue;
        }
        req.matches.assign(m.begin(), m.end());
        route.handler(req, res);
        return;
    }
    res.status = allowed.empty() ? 404 : 405;
    res.set_content(allowed.empty() ? R"({"error":"no such resource"})" : R"({"error":"method not allowed"})",
                    "application/json");
    if (!allowed.empty()) res.set_header("Allow", allowed);
}

}  // namespace services
