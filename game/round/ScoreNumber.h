// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

// One digit of the shown score.
class ScoreNumber : public engine::Behaviour<ScoreNumber> {
public:
    engine::Ref<engine::Image> _img;  // scene-configured

    void Init(std::shared_ptr<engine::Sprite> sprite);
    void RemapReferences(const engine::CloneMap& map) override;
};
