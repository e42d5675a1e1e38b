// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "game/presentation/ThemeColor.h"
#include "platform/engine/Ref.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

// A group of graphics that all take one colour of the theme's set. Any list may be empty.
struct ThemeRecolor {
    std::string FriendlyTitle;
    std::vector<engine::Ref<engine::Image>> Renderers;
    std::vector<engine::Ref<engine::Text>> TextRenderers;
    std::vector<engine::Ref<engine::SpriteRenderer>> SpriteRenderers;
    std::vector<engine::Ref<engine::RawImage>> RawImages;
    ::ThemeColor ThemeColor = ::ThemeColor::Main;
};
