// SPDX-License-Identifier: MIT
#include "game/presentation/BurgerBackground.h"

#include <cmath>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Time.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

void BurgerBackground::Update() {
    if (!_img) return;
    float y = _img->uvRect.y + _speed * engine::Time::deltaTime;
    // The picture tiles, so whole turns change nothing; dropping them keeps the float precise
    // however long the menu stays up.
    _img->uvRect.y = y - std::floor(y);
    if (_tileSize > 0) {
        engine::Rect r = engine::RectTransform::Of(_img->sceneObject()).rect();
        if (r.width > 0 && r.height > 0) {
            // A tile's edge on the middle line, as in the portrait window: widening shows more
            // tiles at the sides and moves none.
            float width = r.width / _tileSize;
            _img->uvRect.x = -width / 2 - std::floor(-width / 2);
            _img->uvRect.width = width;
            _img->uvRect.height = r.height / _tileSize;
        }
    }
}

void BurgerBackground::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_img);
}
