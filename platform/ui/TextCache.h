// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/ui/FontLibrary.h"

namespace engine {

class Texture;

// Rendered texts by (text, pixel size, style, wrap width, spacing, alignment), shared by every
// label showing the same thing. Entries unused for a while are dropped once the cache is full.
class TextCache {
public:
    struct Key {
        std::string text;
        int pixelSize = 0;
        bool bold = false;
        int wrapWidth = 0;  // pixels; 0 does not wrap
        int lineSpacingPercent = 100;
        FontLibrary::Align align = FontLibrary::Align::Left;
        auto Tie() const { return std::tie(text, pixelSize, bold, wrapWidth, lineSpacingPercent, align); }
        bool operator<(const Key& o) const { return Tie() < o.Tie(); }
    };
    static constexpr size_t CAPACITY = 256;

    static TextCache& Get();

    std::shared_ptr<Texture> Find(const Key& key);
    size_t size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        uint64_t lastUse = 0;
    };
    void Trim();
    std::map<Key, Entry> entries_;
    uint64_t useCounter_ = 0;
};

}  // namespace engine
