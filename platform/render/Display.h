// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/render/RenderDevice.h"
#include "platform/render/Texture.h"

namespace engine {

class SdlRenderDevice;

// The output: a resizable portrait window with an accelerated renderer, or (headless) an
// offscreen surface drawn by the software renderer, which needs no video driver at all.
// Opening one makes its device RenderDevice::Current(), which the Renderer draws on.
//
// Frame: engine.Tick(dt) draws at its render phase; then Present() shows it. Capture() and
// SavePng() read what was drawn, so call them after the tick and before Present() (or from
// an end-of-frame wait inside the tick). With `vsync`, Present() waits for the display's
// refresh; otherwise the app loop paces frames itself.
class Display {
public:
    struct Options {
        bool headless = false;
        int width = 540;
        int height = 960;
        std::string title = "Plonkwich";
        bool fullScreen = false;
        bool vsync = false;
        // Top-left corner of the window's frame (title bar included) on the desktop, as
        // placement() gives it; centred when unset or off every display.
        std::optional<std::pair<int, int>> position{};
    };
    // The window on the desktop: the frame's top-left corner (where a window is placed from)
    // and the size of its inside; while full screen, the size and place it had before.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool fullScreen = false;
    };

    // Null (with an error line) when no window or surface can be made.
    static std::unique_ptr<Display> Open(const Options& options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    RenderDevice& device();
    bool headless() const { return headless_; }
    // Output size in pixels (follows window resizes).
    int width() const;
    int height() const;

    // Shows the frame in the window; headless it only keeps Screen up to date.
    void Present();

    // Minimised or hidden: nothing drawn can be seen. Never true headless.
    bool hidden() const;
    // Waits until the window system has an event for us, or `milliseconds` pass; the event stays
    // queued for the input to read.
    void WaitForEvents(int milliseconds);

    bool fullScreen() const;
    void SetFullScreen(bool on);
    void ToggleFullScreen() { SetFullScreen(!fullScreen()); }

    // The window's place as it stands (or stood before full screen); headless, the picture size.
    Placement placement() const;
    // The display's refresh rate in Hz, 0 when unknown (headless, or the driver will not say).
    int refreshRate() const;
    // Whether Present() waits for the refresh.
    bool vsync() const { return vsync_; }
    void SetIcon(const Texture& icon);

    // What was drawn this frame, opaque RGBA; null on failure.
    std::shared_ptr<Texture> Capture();
    bool SavePng(const std::string& path);

private:
    Display() = default;
    void UpdateScreen();

    bool headless_ = false;
    void* window_ = nullptr;   // SDL_Window
    void* surface_ = nullptr;  // SDL_Surface (headless)
    bool videoInit_ = false;
    bool vsync_ = false;
    Placement windowed_;
    std::unique_ptr<SdlRenderDevice> device_;
};

}  // namespace engine
