// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {

class Camera;
class RectTransform;

// The root of an interface tree, drawn over the world. A screen-space canvas is laid out in
// reference units (1080 x 1920 portrait) and scaled to the screen: its own Transform sits at the
// screen centre with the scale factor as its scale, so every element below has its screen pixel
// position as its world position. Canvases are drawn in ascending sortingOrder, ties in the
// order they were enabled; the pointer meets the last drawn first.
//
// A world-space canvas (floating labels over the stack, a player's half of the split screen)
// keeps the pose and size it is given, in world units, and is drawn over the world through its
// worldCamera (inside that camera's viewport), or the main camera when none is set. Only a
// world-space canvas with a worldCamera takes part in pointer ray-casts, through that camera:
// a floating label must not swallow the taps that play the game.
class Canvas : public Behaviour<Canvas> {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Vec2 referenceResolution{1080, 1920};
    // How the reference area meets the screen. MatchWidthOrHeight: 0 scales with the screen
    // width, 1 with its height, values between blend the two (in log space, so halfway is the
    // geometric mean). Expand: the largest scale that keeps the whole reference area on screen,
    // so a portrait layout stays whole and centred in any window and the extra room is margin.
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    // World-space only: the camera it is seen and pointed at through.
    Ref<Camera> worldCamera;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // Screen pixels per unit of an element's world space: 1 for a screen-space canvas (world
    // positions are pixels), the main camera's pixels per unit for a world-space one.
    float pixelsPerWorldUnit() const;
    // The camera a world-space canvas is drawn through (worldCamera, else the main camera).
    const Camera* drawCamera() const;
    // The root canvas of this one (itself when it is a root).
    const Canvas& rootCanvas() const;
    // Screen size in pixels as the interface sees it.
    static Vec2 screenSize();

    // A canvas nested under another one is laid out as a plain element of its parent.
    bool isRootCanvas() const;
    RectTransform& rectTransform() const;

    // The screen changed size (or the scale its mode gives) since the tree was last laid out.
    bool needsScreenLayout() const;
    // Places the root at the screen centre with the current scale factor and lays out the tree.
    void ApplyScreen();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

    // Engine bookkeeping: enable order, for stable sorting among equal orders.
    uint64_t enableSerial() const { return enableSerial_; }

private:
    uint64_t enableSerial_ = 0;
    Vec2 appliedScreen_{-1, -1};
    float appliedScale_ = -1;
};

}  // namespace engine
