// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {
class Button;
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace services {

// The house video on screen: a full-screen canvas over everything, with a burger that builds
// itself layer by layer in front of turning rays, a countdown to the reward, a progress bar
// and a close control. It swallows every tap, so nothing under it is played meanwhile. Built in
// the scene being built or the active one; a scene load removes it with the scene.
class HouseVideoOverlay {
public:
    static constexpr int SORTING_ORDER = 1000;
    static constexpr const char* OBJECT_NAME = "HouseVideo";
    static constexpr const char* CLOSE_BUTTON = "HouseVideoClose";
    static constexpr const char* COUNTDOWN = "HouseVideoCountdown";

    HouseVideoOverlay(float seconds, int sortingOrder);
    // Removes the overlay's objects (at the end of the frame).
    ~HouseVideoOverlay();
    HouseVideoOverlay(const HouseVideoOverlay&) = delete;
    HouseVideoOverlay& operator=(const HouseVideoOverlay&) = delete;

    // Poses the picture, the countdown and the bar for `elapsed` seconds into the video.
    void Show(float elapsed);

    // False once its objects are gone (a scene load took them).
    bool alive() const;
    bool closeRequested() const { return *closeRequested_; }
    engine::SceneObject* root() const;
    engine::Button* closeButton() const;
    std::string countdownText() const;

private:
    float seconds_;
    engine::Ref<engine::SceneObject> root_;
    engine::Ref<engine::RectTransform> rays_;
    engine::Ref<engine::RectTransform> burger_;
    engine::Ref<engine::RectTransform> progressFill_;
    engine::Ref<engine::Text> countdown_;
    engine::Ref<engine::Text> tagline_;
    engine::Ref<engine::Button> close_;
    std::vector<engine::Ref<engine::RectTransform>> layers_;
    std::vector<float> layerTops_;
    std::shared_ptr<bool> closeRequested_ = std::make_shared<bool>(false);
};

}  // namespace services
