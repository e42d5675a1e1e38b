// SPDX-License-Identifier: MIT
// The floor of a drawn frame: the rectangles the frame covers (each rectangle it draws, the
// bounds of each run of triangles, the clear), filled with SDL's plain rectangle fill on the
// same software renderer, timed in the same run. "blended" fills with alpha blending, as the
// frame's translucent parts need; "opaque" overwrites, the fastest a fill can be.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "testsupport/HeadlessGame.h"
#include "platform/render/Renderer.h"
#include "platform/render/Display.h"
#include "platform/render/SdlRenderDevice.h"

namespace benchgame {

using namespace testsupport;

struct FrameFloor {
    double blendedMs = 0, opaqueMs = 0;
    size_t rects = 0;
    double pixels = 0;
};

inline FrameFloor MeasureFloor(HeadlessGame& g, int rounds) {
    auto& device = static_cast<engine::SdlRenderDevice&>(g.display().device());
    std::vector<engine::Rect> covered;
    engine::Renderer::Get().SetEnabled(true);
    g.Frames(2);  // kept copies made, as in the timed frames
    device.RecordCoverage(&covered);
    g.Frames(1);
    device.RecordCoverage(nullptr);
    engine::Renderer::Get().SetEnabled(false);

    FrameFloor floor;
    floor.rects = covered.size();
    std::vector<SDL_Rect> px;
    for (const engine::Rect& r : covered) {
        SDL_Rect p{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(std::ceil(r.width)),
                   static_cast<int>(std::ceil(r.height))};
        floor.pixels += static_cast<double>(p.w) * p.h;
        px.push_back(p);
    }
    SDL_Renderer* sdl = device.sdlRenderer();
    SDL_RenderSetClipRect(sdl, nullptr);
    auto time = [&](SDL_BlendMode mode) {
        double best = 1e9;
        for (int i = 0; i < rounds; ++i) {
            auto start = Clock::now();
            SDL_SetRenderDrawBlendMode(sdl, mode);
            SDL_SetRenderDrawColor(sdl, 200, 120, 60, 160);
            for (const SDL_Rect& p : px) SDL_RenderFillRect(sdl, &p);
            SDL_RenderFlush(sdl);
            best = std::min(best, Seconds(start));
        }
        return best * 1e3;
    };
    floor.blendedMs = time(SDL_BLENDMODE_BLEND);
    floor.opaqueMs = time(SDL_BLENDMODE_NONE);
    return floor;
}

}  // namespace benchgame
