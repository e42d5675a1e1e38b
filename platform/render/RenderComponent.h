// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace engine {

class Camera;
class RenderDevice;

// Base of what the renderer draws in the world (sprites, lines). It registers with the
// renderer while enabled on an active object.
//
// Materials: `sharedMaterial` is the one assigned (possibly used by many renderers);
// `material()` gives this renderer its own copy on first use and returns it from then on, so
// effects set through it touch this object only. A clone of the object shares the material it
// had and makes its own copy on its first material() call.
class RenderComponent : public Component {
public:
    RenderComponent() = default;
    RenderComponent(const RenderComponent& other);
    ~RenderComponent() override;

    int sortingOrder = 0;

    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material (made from the shared one, or a fresh default).
    Material* material();
    // Assigning through here makes the given material this renderer's own.
    void SetMaterial(std::shared_ptr<Material> m);

    // Draws through `camera` onto `device`; called by the renderer.
    virtual void Draw(RenderDevice& device, const Camera& camera) = 0;

    // Registration order, the last tie-breaker of the draw order.
    uint64_t registrationSerial() const { return serial_; }

    // Subclasses that override these call them too.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Renderer;
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
    uint64_t serial_ = 0;
    bool registered_ = false;
};

}  // namespace engine
