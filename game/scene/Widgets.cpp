// SPDX-License-Identifier: MIT
#include "game/scene/Widgets.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/SoundManager.h"
#include "game/presentation/ThemeElement.h"
#include "game/scene/Anchors.h"
#include "game/scene/InterfacePalette.h"
#include "platform/engine/Required.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextureFactory.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

using engine::Button;
using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::Text;
using engine::Vec2;

ThemeElement* Widgets::Themed(engine::Component& c, ThemeColor role) {
    return Themed(c.sceneObject(), role);
}

ThemeElement* Widgets::Themed(engine::SceneObject& object, ThemeColor role) {
    auto* mark = object.AddComponent<ThemeElement>();
    mark->Role = role;
    return mark;
}

Text* Widgets::MakeText(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 position, Vec2 size,
                        const std::string& content, int fontSize, Color color, bool bold) {
    auto* rect = RectTransform::Create(name, &parent.transform());
    rect->SetFixed(anchor, position, size);
    auto* text = rect->sceneObject().AddComponent<Text>();
    text->text = content;
    text->fontSize = fontSize;
    text->color = color;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->fontStyle = bold ? Text::FontStyle::Bold : Text::FontStyle::Normal;
    text->raycastTarget = false;
    text->wrap = false;
    text->bestFit = true;  // long words shrink rather than break
    return text;
}

Text* Widgets::Label(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& content, int fontSize, Color color, bool bold, ThemeColor role) {
    Text* text = MakeText(name, parent, anchor, position, size, content, fontSize, color, bold);
    Themed(*text, role);
    return text;
}

Button* Widgets::MakeButton(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 position,
                            Vec2 size, const std::string& label, Color color, int fontSize) {
    Image* image = Card(name, parent, anchor, position, size, color);
    RectTransform* rect = &RectTransform::Of(image->sceneObject());
    auto* shadow = rect->sceneObject().AddComponent<engine::Shadow>();
    shadow->effectColor = Color{0, 0, 0, 0.25f};
    shadow->effectDistance = {0, -10};
    auto* button = rect->sceneObject().AddComponent<Button>();
    button->onClick.AddListener([] {
        if (engine::Require<SoundManager>()) SoundManager::Instance->PlayInterfaceClick();
    });
    // A screen's way out is what Escape and a controller's B press.
    button->backControl = label == "BACK" || label == "DONE";
    auto* text = MakeText("Label", *rect, Anchors::CENTER, {0, 0}, size, label, fontSize,
                          InterfacePalette::CREAM, true);
    RectTransform::Of(text->sceneObject()).SetStretch();
    return button;
}

Image* Widgets::Card(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 position, Vec2 size,
                     Color color) {
    auto* rect = RectTransform::Create(name, &parent.transform());
    rect->SetFixed(anchor, position, size);
    auto* image = rect->sceneObject().AddComponent<Image>();
    image->sprite = RoundedSprite();
    image->type = Image::Type::Sliced;
    image->color = color;
    return image;
}

RectTransform* Widgets::Panel(const std::string& name, RectTransform& parent) {
    auto* panel = RectTransform::Create(name, &parent.transform());
    panel->SetStretch();
    panel->sceneObject().AddComponent<engine::CanvasGroup>();
    return panel;
}

RectTransform* Widgets::Screen(const std::string& name, RectTransform& root) {
    RectTransform* panel = Panel(name, root);
    auto* back = RectTransform::Create("Backdrop", &panel->transform());
    back->SetStretch();
    auto* image = back->sceneObject().AddComponent<Image>();
    image->color = SCREEN_BACKDROP;
    Themed(*image, ThemeColor::Overlay);
    return panel;
}

RectTransform* Widgets::ModalScreen(const std::string& name, RectTransform& root, Color shade) {
    RectTransform* panel = Panel(name, root);
    auto* back = RectTransform::Create("Shade", &panel->transform());
    back->SetStretch();
    auto* image = back->sceneObject().AddComponent<Image>();
    image->color = shade;
    image->raycastTarget = true;  // no tap reaches what is under it
    return panel;
}

std::shared_ptr<engine::Sprite> Widgets::RoundedSprite() {
    static std::shared_ptr<engine::Sprite> sprite = [] {
        auto s = engine::Sprite::Create(engine::TextureFactory::RoundedRect(96, 96, 40));
        s->border = {44, 44, 44, 44};
        s->name = "Rounded";
        return s;
    }();
    return sprite;
}

std::shared_ptr<engine::Sprite> Widgets::KeySprite() {
    static std::shared_ptr<engine::Sprite> sprite = [] {
        // A ring for the bow, a shaft, and two teeth: union of simple distances.
        auto texture = engine::TextureFactory::Generate(
            128, 64,
            [](float x, float y) {
                float dx = x - 30, dy = y - 32;
                float ring = 22 - std::sqrt(dx * dx + dy * dy);
                ring = std::min(ring, std::sqrt(dx * dx + dy * dy) - 9);
                auto box = [&](float x0, float y0, float x1, float y1) {
                    return std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
                };
                float shaft = box(48, 27, 122, 37);
                float tooth1 = box(96, 37, 106, 52);
                float tooth2 = box(110, 37, 120, 48);
                float d = std::max(std::max(ring, shaft), std::max(tooth1, tooth2));
                return Color{1, 1, 1, engine::TextureFactory::Coverage(d)};
            },
            "Key");
        return engine::Sprite::Create(texture);
    }();
    return sprite;
}
