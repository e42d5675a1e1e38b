// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace net {

// One property or payload value as it travels: the few kinds the game's wire format needs.
// Integers are kept as 64 bits so a 32-bit value written by any device reads back unchanged.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, float, double, std::string>;

    Value() = default;
    Value(bool v) : v_(v) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(std::int64_t v) : v_(v) {}
    Value(std::uint32_t v) : v_(std::int64_t{v}) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    bool IsNil() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsBool() const { return std::holds_alternative<bool>(v_); }
    bool IsInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool IsString() const { return std::holds_alternative<std::string>(v_); }

    std::optional<bool> AsBool() const;
    std::optional<std::int64_t> AsInt() const;
    // Floats and doubles; integers convert too, as a reader of a number rarely cares which was sent.
    std::optional<double> AsNumber() const;
    const std::string* AsString() const { return std::get_if<std::string>(&v_); }

    const Storage& storage() const { return v_; }
    bool operator==(const Value&) const = default;

    // Short text for logs and test messages.
    std::string ToString() const;

private:
    Storage v_;
};

}  // namespace net
