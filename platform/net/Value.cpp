// SPDX-License-Identifier: MIT
#include "platform/net/Value.h"

#include <cstdio>

namespace net {

std::optional<bool> Value::AsBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::AsInt() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    return std::nullopt;
}

std::optional<double> Value::AsNumber() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* f = std::get_if<float>(&v_)) return *f;
    if (auto* d = std::get_if<double>(&v_)) return *d;
    return std::nullopt;
}

std::string Value::ToString() const {
    struct Printer {
        std::string operator()(std::monostate) const { return "nil"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return Number(f); }
        std::string operator()(double d) const { return Number(d); }
        std::string operator()(const std::string& s) const { return '"' + s + '"'; }
        static std::string Number(double d) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", d);
            return buf;
        }
    };
    return std::visit(Printer{}, v_);
}

}  // namespace net
