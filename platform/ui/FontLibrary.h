// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Texture;

// The interface font (DejaVu Sans, regular and bold) opened at the pixel sizes asked for, with
// word wrapping, measuring and rasterising to textures. Lines are laid out here, not by the
// font backend, so wrapping and alignment are the same for measuring and drawing. Without the
// font files every text measures and draws as nothing; the problem is logged once. Main thread.
class FontLibrary {
public:
    enum class Align { Left, Center, Right };
    // Sizes outside this range are clamped: a huge size must not allocate a huge picture.
    static constexpr int MIN_PIXEL_SIZE = 1;
    static constexpr int MAX_PIXEL_SIZE = 512;
    // Longer texts are cut here before anything is laid out: no label shows that much, and a
    // runaway string must not make a runaway picture.
    static constexpr size_t MAX_TEXT_BYTES = 16384;

    static FontLibrary& Get();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool available() const;
    // Where the regular and bold files were found (empty when not).
    const std::string& regularPath() const { return regularPath_; }

    // Lines of `text` broken at "\n" and, with wrapWidth > 0, at spaces so no line is wider than
    // wrapWidth pixels (a single word wider than that is broken between characters).
    std::vector<std::string> WrapLines(const std::string& text, int pixelSize, bool bold, float wrapWidth);
    // Width of one line in pixels.
    int LineWidth(const std::string& line, int pixelSize, bool bold);
    // Distance between baselines at lineSpacing 1, and the height of one line.
    int LineSkip(int pixelSize, bool bold);
    int LineHeight(int pixelSize, bool bold);
    // Size in pixels of the block of text as Render lays it out.
    Vec2 Measure(const std::string& text, int pixelSize, bool bold, float wrapWidth, float lineSpacing);

    // White glyphs on transparent, straight alpha; null for empty text or without the font.
    std::shared_ptr<Texture> Render(const std::string& text, int pixelSize, bool bold, float wrapWidth,
                                    float lineSpacing, Align align);

private:
    FontLibrary();
    struct FontHandle;
    FontHandle* Font(int pixelSize, bool bold);
    void FitLine(std::string& line, int pixelSize, bool bold);

    std::string regularPath_;
    std::string boldPath_;
    bool initialised_ = false;
    bool reportedMissing_ = false;
    std::map<std::pair<int, bool>, std::unique_ptr<FontHandle>> fonts_;
};

}  // namespace engine
