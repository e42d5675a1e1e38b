// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "platform/render/Texture.h"

namespace engine {

// A picture of what has been drawn this frame on the open display. Take it after the render
// phase (from an end-of-frame wait) so the frame is complete.
struct ScreenCapture {
    // Null when no display is open or reading fails.
    static std::shared_ptr<Texture> CaptureAsTexture();
    static bool CaptureScreenshot(const std::string& path);
};

}  // namespace engine
