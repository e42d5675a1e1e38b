// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Ray.h"
#include "platform/render/Rect.h"

namespace engine {

// An orthographic camera looking along +z from its transform's position (the main camera sits
// at z = -10). It shows 2 x orthographicSize world units of height in its viewport; the width
// follows the viewport's aspect. Rotation about z turns the view.
//
// Screen points here are output pixels with the origin at the BOTTOM-left and y up (as
// Input::mousePosition); their z is the distance in front of the camera along z. The drawing
// device is y down: deviceY = Screen::height - screenY.
class Camera : public Behaviour<Camera> {
public:
    enum class ClearFlags { SolidColor, Nothing };

    float orthographicSize = 5;
    // A viewport narrower than this aspect (width / height) sees more height instead, so a view
    // of this shape stays whole across it; 0 lets the width follow the viewport.
    float minimumAspect = 0;
    // Normalised viewport: (x, y) from the bottom-left, (1, 1) the whole screen.
    Rect rect{0, 0, 1, 1};
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    ClearFlags clearFlags = ClearFlags::SolidColor;
    // Cameras draw in increasing depth; a later one draws over an earlier one.
    float depth = 0;
    // Bit n set: objects on layer n are drawn.
    uint32_t cullingMask = 0xFFFFFFFFu;

    // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
    static Camera* main();
    // Enabled cameras on active objects, by depth.
    static std::vector<Camera*> allCameras();

    // Viewport in screen pixels (bottom-left origin).
    Rect pixelRect() const;
    float pixelWidth() const { return pixelRect().width; }
    float pixelHeight() const { return pixelRect().height; }
    float aspect() const;
    // Half the height of the world it shows: orthographicSize, grown on a viewport narrower
    // than minimumAspect.
    float viewHalfHeight() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    // The ray through a screen point: it starts on the camera's plane and runs along +z.
    Ray ScreenPointToRay(Vec3 screen) const;

    // Device pixels (top-left origin, y down) of a world point, as the world renderers draw.
    Vec2 WorldToDevicePoint(Vec3 world) const;

    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace engine
