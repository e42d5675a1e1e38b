// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

namespace engine {
struct Sprite;
class Texture;
}  // namespace engine

namespace services {

// The pictures of the house video, drawn by code once per run and shared: the layers of a
// burger (bottom first), a ray burst to turn behind it, and a close cross.
class HouseVideoArt {
public:
    struct Layer {
        std::shared_ptr<engine::Sprite> sprite;
        // Canvas units the layer takes up in the stack (its picture may hang below, as cheese
        // drips do).
        float stackHeight;
    };
    static const std::vector<Layer>& BurgerLayers();
    static const std::shared_ptr<engine::Texture>& RayBurst();
    static const std::shared_ptr<engine::Sprite>& Cross();
};

}  // namespace services
