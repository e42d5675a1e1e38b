// SPDX-License-Identifier: MIT
#include "platform/ui/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Utf8.h"

namespace engine {

// Owns one opened font and closes it when its cache entry goes. A null font marks a size that
// could not be opened.
struct FontLibrary::FontHandle {
    TTF_Font* font = nullptr;
    ~FontHandle() {
        if (font) TTF_CloseFont(font);
    }
};

namespace {

// Tries the directory from the environment first, then the usual system ones, and returns the
// first match. An empty path means not found. The error code overload keeps an unreadable
// directory from throwing.
std::string FindFont(const char* file) {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("PLONKWICH_FONT_DIR")) dirs.emplace_back(env);
    dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                             "/usr/share/fonts/TTF", "/usr/local/share/fonts", "/usr/share/fonts/truetype"});
    std::error_code ec;
    for (const auto& d : dirs) {
        auto p = std::filesystem::path(d) / file;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

// Length in bytes of the UTF-8 sequence starting with `lead` (1 for stray bytes, so bad input
// still moves forward).
size_t Utf8Length(unsigned char lead) {
    // A lead byte of 0xE2 gives 3 and 0xC3 gives 2. Continuation bytes (0x80 to 0xBF) and values
    // from 0xF8 up give 1.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Cuts at most MAX_TEXT_BYTES, on a character boundary.
std::string Capped(const std::string& text) {
    if (text.size() <= FontLibrary::MAX_TEXT_BYTES) return text;
    // `text[end]` is the first byte to be dropped. While it is a continuation byte the cut would
    // split a character, so it moves back to that character's lead byte and drops it whole.
    size_t end = FontLibrary::MAX_TEXT_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

FontLibrary& FontLibrary::Get() {
    static FontLibrary library;
    return library;
}

// Without a regular font the library stays unavailable, even if the bold one was found. A missing
// bold font is replaced by the regular one.
FontLibrary::FontLibrary() {
    regularPath_ = FindFont("DejaVuSans.ttf");
    boldPath_ = FindFont("DejaVuSans-Bold.ttf");
    if (boldPath_.empty()) boldPath_ = regularPath_;
    if (regularPath_.empty()) return;
    // Started only if nobody else has done so; TTF_Init returns non-zero on failure.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("could not start the font renderer: ") + TTF_GetError());
        return;
    }
    initialised_ = true;
}

FontLibrary::~FontLibrary() {
    // At process exit the font renderer may already be shut down; then the OS takes the fonts.
    if (!TTF_WasInit())
        for (auto& [key, handle] : fonts_) handle->font = nullptr;
}

bool FontLibrary::available() const {
    return initialised_;
}

// Opens each size and weight once and keeps it. Returns null when there is no usable font, which
// the measuring methods turn into 0 and Render into no picture.
FontLibrary::FontHandle* FontLibrary::Font(int pixelSize, bool bold) {
    if (!initialised_) {
        // Texts ask for fonts again and again, so the missing font is reported just once.
        if (!reportedMissing_) {
            reportedMissing_ = true;
            Log::Error(
                "interface font DejaVu Sans not found; texts are not drawn (install fonts-dejavu-core)");
        }
        return nullptr;
    }
    // Clamped before the key is made, so all sizes beyond a limit share one entry.
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second->font ? it->second.get() : nullptr;
    auto handle = std::make_unique<FontHandle>();
    handle->font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    if (!handle->font) Log::Error(std::string("could not open the interface font: ") + TTF_GetError());
    FontHandle* raw = handle.get();
    // A failed open is stored too, so the same size is not tried and logged again.
    fonts_.emplace(key, std::move(handle));
    return raw->font ? raw : nullptr;
}

// Width in pixels, or 0 for an empty line, a missing font or a failed measurement.
int FontLibrary::LineWidth(const std::string& line, int pixelSize, bool bold) {
    FontHandle* f = Font(pixelSize, bold);
    if (!f || line.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f->font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Distance from one baseline to the next, whereas LineHeight is the height of the font itself.
int FontLibrary::LineSkip(int pixelSize, bool bold) {
    FontHandle* f = Font(pixelSize, bold);
    return f ? TTF_FontLineSkip(f->font) : 0;
}

int FontLibrary::LineHeight(int pixelSize, bool bold) {
    FontHandle* f = Font(pixelSize, bold);
    return f ? TTF_FontHeight(f->font) : 0;
}

// Splits at newlines, then fills each line with as many words as fit. A `wrapWidth` of 0 or less
// leaves only the newline splits. The result has at least one line, even for empty text, and
// Measure relies on that when it subtracts one from the count.
std::vector<std::string> FontLibrary::WrapLines(const std::string& fullText, int pixelSize, bool bold,
                                                float wrapWidth) {
    const std::string text = Capped(fullText);
    std::vector<std::string> lines;
    size_t start = 0;
    // Equality is allowed so that a final newline makes an empty last line: "a\n" gives "a" and
    // "".
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Text with Windows line ends would otherwise keep a carriage return on each line.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (wrapWidth <= 0 || LineWidth(paragraph, pixelSize, bold) <= wrapWidth) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                size_t spaceEnd = paragraph.find_first_not_of(' ', i);
                // Only spaces are left, so they are dropped.
                if (spaceEnd == std::string::npos) break;
                size_t wordEnd = paragraph.find(' ', spaceEnd);
                if (wordEnd == std::string::npos) wordEnd = paragraph.size();
                std::string word = paragraph.substr(spaceEnd, wordEnd - spaceEnd);
                // Spaces between words are kept as written while the words share a line; those
                // where a line breaks are dropped, as a new line starts with the bare word.
                std::string candidate = line.empty() ? word : line + paragraph.substr(i, spaceEnd - i) + word;
                if (LineWidth(candidate, pixelSize, bold) <= wrapWidth) {
                    line = candidate;
                } else if (!line.empty() && LineWidth(word, pixelSize, bold) <= wrapWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    // The word alone is too wide: break it between characters.
                    if (!line.empty()) lines.push_back(line);
                    line.clear();
                    size_t c = 0;
                    while (c < word.size()) {
                        // The length is limited to what is left, in case the last character is
                        // incomplete.
                        size_t n = std::min(Utf8Length(static_cast<unsigned char>(word[c])), word.size() - c);
                        std::string next = line + word.substr(c, n);
                        // An empty line accepts its first character even if that is too wide, so
                        // no empty lines are made for it.
                        if (!line.empty() && LineWidth(next, pixelSize, bold) > wrapWidth) {
                            lines.push_back(line);
                            line = word.substr(c, n);
                        } else {
                            line = next;
                        }
                        c += n;
                    }
                }
                // The last piece of a broken word stays in `line`, so the next word can still join
                // it.
                i = wordEnd;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

void FontLibrary::FitLine(std::string& line, int pixelSize, bool bold) {
    int width = LineWidth(line, pixelSize, bold);
    if (width <= Texture::MAX_SIZE) return;
    // A line past the largest picture is cut (only unwrapped runaway text gets here).
    std::u32string chars = Utf8::Decode(line);
    // First guess by proportion: at twice the allowed width, half of the characters are kept.
    // Characters differ in width, so the loop then takes off about a tenth at a time (100, 90,
    // 81). Rounding down takes 1 to 0, so it ends.
    size_t keep = chars.size() * Texture::MAX_SIZE / static_cast<size_t>(width);
    while (keep > 0 && LineWidth(Utf8::Encode(chars.substr(0, keep)), pixelSize, bold) > Texture::MAX_SIZE)
        keep = keep * 9 / 10;
    line = Utf8::Encode(chars.substr(0, keep));
}

Vec2 FontLibrary::Measure(const std::string& text, int pixelSize, bool bold, float wrapWidth,
                          float lineSpacing) {
    if (text.empty() || !Font(pixelSize, bold)) return {};
    auto lines = WrapLines(text, pixelSize, bold, wrapWidth);
    int width = 0;
    for (auto& l : lines) width = std::max(width, LineWidth(l, pixelSize, bold));
    float skip = LineSkip(pixelSize, bold) * std::max(0.0f, lineSpacing);
    // The last line needs its full height and each one before it adds a skip. Three lines of
    // height 20 with a skip of 22 make 20 + 2 * 22 = 64. Negative spacing counts as 0.
    float height = LineHeight(pixelSize, bold) + skip * static_cast<float>(lines.size() - 1);
    return {static_cast<float>(width), std::ceil(height)};
}

// Draws the wrapped lines in white into one transparent RGBA picture, placing each by `align`.
// Returns null for empty text or without a font. Wrapping and measuring use the same arguments, so
// the picture has the size Measure reports, within the texture limits.
std::shared_ptr<Texture> FontLibrary::Render(const std::string& text, int pixelSize, bool bold,
                                             float wrapWidth, float lineSpacing, Align align) {
    FontHandle* f = Font(pixelSize, bold);
    if (!f || text.empty()) return nullptr;
    auto lines = WrapLines(text, pixelSize, bold, wrapWidth);
    Vec2 size = Measure(text, pixelSize, bold, wrapWidth, lineSpacing);
    // At least 1 pixel each way, since text made only of newlines measures 0 wide.
    int w = std::clamp(static_cast<int>(size.x), 1, Texture::MAX_SIZE);
    int h = std::clamp(static_cast<int>(size.y), 1, Texture::MAX_SIZE);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    float skip = LineSkip(pixelSize, bold) * std::max(0.0f, lineSpacing);
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        // Worked out from the line number rather than added up, so rounding does not build up: a
        // skip of 22.5 gives 0, 23, 45.
        int y0 = static_cast<int>(std::lround(skip * static_cast<float>(i)));
        // The skip is never negative, so every later line would start below the picture too.
        if (y0 >= h) break;
        FitLine(lines[i], pixelSize, bold);
        if (lines[i].empty()) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f->font, lines[i].c_str(), white);
        if (!glyphs) continue;
        // RGBA32 puts the bytes in the order R, G, B, A on every platform, so alpha is byte 3 in
        // the copy below.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(glyphs);
        if (!rgba) continue;
        int lineW = LineWidth(lines[i], pixelSize, bold);
        // In a picture 100 wide, a line of 60 starts at 0, 20 or 40 for left, centre and right.
        int x0 = align == Align::Left ? 0 : align == Align::Center ? (w - lineW) / 2 : w - lineW;
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            int ty = y0 + y;
            if (ty < 0 || ty >= h) continue;
            // Surface rows may be padded, so they are stepped by `pitch`, while `px` is packed at
            // w * 4 bytes a row.
            const uint8_t* src =
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                int tx = x0 + x;
                if (tx < 0 || tx >= w) continue;
                uint8_t* dst = px.data() + (static_cast<size_t>(ty) * w + tx) * 4;
                // Lines may overlap with tight spacing: keep the stronger coverage.
                if (src[x * 4 + 3] > dst[3]) std::memcpy(dst, src + x * 4, 4);
            }
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    return Texture::Create(w, h, std::move(px), "text");
}

}  // namespace engine
