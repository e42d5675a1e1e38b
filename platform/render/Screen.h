// SPDX-License-Identifier: MIT
#pragma once

namespace engine {

// Size of the output in pixels, kept up to date by the display and the renderer (a window can
// be resized). Before any display opens it holds the default portrait size, so cameras and
// interface layout work in tests without a display.
struct Screen {
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;
    static inline int width = DEFAULT_WIDTH;
    static inline int height = DEFAULT_HEIGHT;
    static inline bool fullScreen = false;
};

}  // namespace engine
