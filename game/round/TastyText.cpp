// SPDX-License-Identifier: MIT
#include "game/round/TastyText.h"

#include "game/presentation/ThemeManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/ui/Text.h"

void TastyText::Init(const std::string& text) {
    if (_text) {
        // The colour of the theme in force now; a later theme change leaves a word in flight as is.
        _text->color = ThemeManager::CurrentTheme == Theme::Dark ? _darkTheme : _lightTheme;
        _text->text = text;
    }
    // It rises from where it was put: a fixed end height would send it down once the burger
    // stands taller than that.
    engine::Transform& t = transform();
    engine::Ref<engine::SceneObject> self = &sceneObject();
    engine::Tweens::MoveY(t, t.position().y + RISE, _animationSpeed).OnComplete([self] {
        if (self) engine::Destroy(self.get());
    });
    if (_text) engine::Tweens::Fade(*_text, &engine::Graphic::color, 0, FADE_SHARE * _animationSpeed);
}

void TastyText::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_text);
}
