// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

// One picture that differs by theme, given to an interface image, a world sprite, or both.
struct ThemeSpriteSwap {
    std::string FriendlyTitle;
    engine::Ref<engine::Image> Renderer;
    engine::Ref<engine::SpriteRenderer> SpriteRenderer;
    std::shared_ptr<engine::Sprite> Light;
    std::shared_ptr<engine::Sprite> Dark;
};
