// SPDX-License-Identifier: MIT
#include "platform/render/Display.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/render/Screen.h"
#include "platform/render/SdlRenderDevice.h"

namespace engine {

namespace {
SDL_Window* Win(void* w) {
    return static_cast<SDL_Window*>(w);
}
constexpr int MAX_SIDE = 8192;
}  // namespace

std::unique_ptr<Display> Display::Open(const Options& options) {
    if (options.width <= 0 || options.height <= 0 || options.width > MAX_SIDE || options.height > MAX_SIDE) {
        Log::Error("bad display size " + std::to_string(options.width) + "x" +
                   std::to_string(options.height));
        return nullptr;
    }
    std::unique_ptr<Display> d(new Display());
    d->headless_ = options.headless;
    SDL_Renderer* renderer = nullptr;
    if (options.headless) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) {
            Log::Error(std::string("could not make the offscreen surface: ") + SDL_GetError());
            return nullptr;
        }
        d->surface_ = s;
        renderer = SDL_CreateSoftwareRenderer(s);
        if (!renderer) {
            Log::Error(std::string("could not make the software renderer: ") + SDL_GetError());
            return nullptr;
        }
    } else {
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("could not start video: ") + SDL_GetError());
            return nullptr;
        }
        d->videoInit_ = true;
        Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // A tall portrait window may not fit a landscape monitor: shrink it, keeping its shape.
        int w0 = options.width, h0 = options.height;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h0 > usable.h * 9 / 10) {
            int h = usable.h * 9 / 10;
            w0 = std::max(1, w0 * h / h0);
            h0 = h;
        }
        SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, w0, h0, flags);
        if (!w) {
            Log::Error(std::string("could not open a window: ") + SDL_GetError());
            return nullptr;
        }
        d->window_ = w;
        renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
            Log::Info(std::string("no accelerated renderer, using software: ") + SDL_GetError());
            renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer) {
            Log::Error(std::string("could not make a renderer: ") + SDL_GetError());
            return nullptr;
        }
    }
    d->device_ = std::make_unique<SdlRenderDevice>(renderer);
    d->UpdateScreen();
    return d;
}

Display::~Display() {
    device_.reset();
    if (window_) SDL_DestroyWindow(Win(window_));
    if (surface_) SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

RenderDevice& Display::device() {
    return *device_;
}

int Display::width() const {
    return device_->width();
}
int Display::height() const {
    return device_->height();
}

void Display::UpdateScreen() {
    Screen::width = std::max(1, width());
    Screen::height = std::max(1, height());
    Screen::fullScreen = fullScreen();
}

void Display::Present() {
    if (window_) SDL_RenderPresent(device_->sdlRenderer());
    UpdateScreen();
}

bool Display::fullScreen() const {
    return window_ && (SDL_GetWindowFlags(Win(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                          SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Display::SetFullScreen(bool on) {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(Win(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Error(std::string("could not switch full screen: ") + SDL_GetError());
    UpdateScreen();
}

std::shared_ptr<Texture> Display::Capture() {
    std::vector<uint8_t> px = device_->ReadPixels();
    if (px.empty()) return nullptr;
    return Texture::Create(width(), height(), std::move(px), "Screen");
}

bool Display::SavePng(const std::string& path) {
    auto shot = Capture();
    return shot && shot->SavePng(path);
}

}  // namespace engine
