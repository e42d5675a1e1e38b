// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "game/progression/ScriptableSkin.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {
class Image;
class Material;
class SceneObject;
}  // namespace engine

// One skin tile of the customisation menu: owned skins in full colour, the others dark with a
// lock. Pressing an owned one equips it.
class PreviewMenuIngredient : public engine::Behaviour<PreviewMenuIngredient> {
public:
    static constexpr engine::Color LOCKED_TINT{0.2f, 0.2f, 0.2f, 1};

    // Scene-configured.
    engine::Ref<engine::Image> _image;
    // The room the picture may take on the tile, in the tile's units; its scale in the template
    // is the largest it is drawn at, and a picture wider than the room is made smaller.
    engine::Vec2 _pictureRoom{0, 0};
    engine::Ref<engine::SceneObject> _lock;  // inactive in the template
    std::shared_ptr<engine::Material> _glitchMaterial;
    std::shared_ptr<engine::Material> _drawnMaterial;

    void Init(SkinPtr skin, bool unlocked);
    void Clicked();

    const SkinPtr& skin() const { return _skin; }
    bool unlocked() const { return _unlocked; }

    // A button on the tile presses it.
    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void FitPicture();

    SkinPtr _skin;
    float _largestScale = 0;  // the picture's scale as the template has it
    bool _unlocked = false;
};
