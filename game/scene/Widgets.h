// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "game/presentation/ThemeColor.h"
#include "platform/engine/Math.h"

namespace engine {
class Button;
class Component;
class Image;
class RectTransform;
class SceneObject;
class Text;
struct Sprite;
}  // namespace engine
class ThemeElement;

// The pieces every screen of the game is made of: texts and labels that follow the theme,
// rounded buttons and cards, panels, and the two kinds of screen (one that covers the game in
// the theme's overlay colour, one that shades what is under it). Each builder uses these rather
// than its own copies, so a screen looks and behaves as its neighbours do.
class Widgets {
public:
    // The backdrop of a full screen, before the theme paints it.
    static inline const engine::Color SCREEN_BACKDROP{0.17f, 0.18f, 0.29f, 0.96f};

    // Marks `c`'s object to take the theme's colour for `role`.
    static ThemeElement* Themed(engine::Component& c, ThemeColor role);
    static ThemeElement* Themed(engine::SceneObject& object, ThemeColor role);
    // Centred text that never catches the pointer and shrinks long words rather than break.
    static engine::Text* MakeText(const std::string& name, engine::RectTransform& parent, engine::Vec2 anchor,
                                  engine::Vec2 position, engine::Vec2 size, const std::string& text,
                                  int fontSize, engine::Color color, bool bold = false);
    // The same text, following the theme in `role`.
    static engine::Text* Label(const std::string& name, engine::RectTransform& parent, engine::Vec2 anchor,
                               engine::Vec2 position, engine::Vec2 size, const std::string& text,
                               int fontSize, engine::Color color, bool bold = false,
                               ThemeColor role = ThemeColor::Main);
    // A rounded button with a label; clicks play the interface click.
    static engine::Button* MakeButton(const std::string& name, engine::RectTransform& parent,
                                      engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                                      const std::string& label, engine::Color color, int fontSize = 70);
    // A rounded rectangle of one colour.
    static engine::Image* Card(const std::string& name, engine::RectTransform& parent, engine::Vec2 anchor,
                               engine::Vec2 position, engine::Vec2 size, engine::Color color);
    // A stretched panel with its canvas group, for showing and hiding as one.
    static engine::RectTransform* Panel(const std::string& name, engine::RectTransform& parent);
    // A panel over the game, in the theme's overlay colour, catching every tap.
    static engine::RectTransform* Screen(const std::string& name, engine::RectTransform& root);
    // A panel over a shade of `shade` that catches every tap; what is under it shows through.
    static engine::RectTransform* ModalScreen(const std::string& name, engine::RectTransform& root,
                                              engine::Color shade);
    // A white rounded rectangle, tinted by the image colour and stretched by its borders.
    static std::shared_ptr<engine::Sprite> RoundedSprite();
    // Our key, drawn in white for tinting.
    static std::shared_ptr<engine::Sprite> KeySprite();
};
