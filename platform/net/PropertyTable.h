// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/Value.h"

namespace net {

// A string-keyed table of custom properties that keeps the order its keys were written in,
// so an update goes out (and is applied) in the order the game wrote it. Tables are small
// (a handful of keys), so a vector beats a map here.
class PropertyTable {
public:
    using Entry = std::pair<std::string, Value>;

    PropertyTable() = default;
    PropertyTable(std::initializer_list<Entry> entries);

    // Adds or replaces; a replaced key keeps its place.
    void Set(std::string key, Value value);
    const Value* Get(std::string_view key) const;
    bool Contains(std::string_view key) const { return Get(key) != nullptr; }
    bool Erase(std::string_view key);

    // Writes every entry of `update` into this table; a nil value removes its key.
    void Merge(const PropertyTable& update);

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const PropertyTable&) const = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace net
