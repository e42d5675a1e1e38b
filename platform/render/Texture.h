// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// An RGBA image (8 bits a channel, straight alpha, rows top to bottom). The pixels stay in
// memory, so a texture can be made before any window exists, read back, and re-uploaded when
// the drawing backend changes; the backend uploads lazily on first draw and again after
// SetPixels. Share textures by std::shared_ptr. Main thread only.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    enum class Filter { Bilinear, Point };

    // Largest side accepted; bigger images are refused rather than allocated.
    static constexpr int MAX_SIZE = 8192;

    // `rgba` must hold width * height * 4 bytes. Null (with an error line) on a bad size.
    static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba,
                                           std::string name = {});
    static std::shared_ptr<Texture> Create(int width, int height, Color fill, std::string name = {});
    // PNG (or any format SDL2_image reads). Null (with an error line) when missing or unreadable.
    static std::shared_ptr<Texture> Load(const std::string& path);
    static std::shared_ptr<Texture> Decode(std::span<const uint8_t> encoded, std::string name = {});
    // A shared 1x1 white texture, what untextured draws sample.
    static const std::shared_ptr<Texture>& White();

    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    const std::string& name() const { return name_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // (0, 0) is the top-left pixel; outside the image gives transparent black.
    Color GetPixel(int x, int y) const;
    // Replaces the pixels (same size); false if the size does not match.
    bool SetPixels(std::vector<uint8_t> rgba);
    // Grows with every SetPixels; the backend re-uploads when it changes.
    uint64_t version() const { return version_; }

    Filter filter() const { return filter_; }
    void SetFilter(Filter f);

    // Every pixel has r == g == b (tinting then commutes with hue shifts).
    bool greyscale() const;

    bool SavePng(const std::string& path) const;
    std::vector<uint8_t> EncodePng() const;

    // This texture with its hue rotated by `degrees` (whole degrees, cached per texture). Null
    // for a texture not held by a shared_ptr asked for 0 degrees; callers then use it as is.
    std::shared_ptr<const Texture> HueShifted(int degrees) const;

    // Opaque slot for the drawing backend's uploaded copy; not for game code.
    std::shared_ptr<void>& backendCache() const { return backendCache_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    std::string name_;
    uint64_t version_ = 1;
    Filter filter_ = Filter::Bilinear;
    mutable int greyscale_ = -1;
    mutable std::shared_ptr<void> backendCache_;
    mutable std::map<int, std::shared_ptr<const Texture>> hueVariants_;
};

}  // namespace engine
