// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

namespace engine {

class Camera;
class Engine;
class RenderComponent;
class RenderDevice;

// Draws the frame at the engine's render phase: the target is cleared to black, then for each
// enabled camera in depth order its viewport is cleared with its background colour and every
// enabled sprite and line of an active object is drawn in sortingOrder, then farthest z first,
// then creation order; last come the overlays (the interface canvas), lowest order first.
// Nothing is drawn while no device is set and no display is open. Per engine:
// `Engine::Get().Service<Renderer>()`.
class Renderer {
public:
    using Overlay = std::function<void(RenderDevice&)>;

    explicit Renderer(Engine& engine);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer& Get();  // of the running engine

    // The device to draw on; null (the default) means RenderDevice::Current(), the open display.
    void SetDevice(RenderDevice* device) { device_ = device; }
    RenderDevice* device() const;

    // Overlays draw on top of every camera; equal orders draw in the order added.
    int AddOverlay(int order, Overlay draw);
    void RemoveOverlay(int id);

    // Draws one frame now (the render phase calls this).
    void Render();

    // A disabled renderer skips its render phase (a long headless run that only wants the
    // picture of its last frame enables it for that frame). Render() still draws when called.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Registration, done by the components themselves when enabled/disabled.
    void Register(RenderComponent* component);
    void Unregister(RenderComponent* component);
    void Register(Camera* camera);
    void Unregister(Camera* camera);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<RenderComponent*>& components() const { return components_; }

    // Enabled cameras on active objects, by depth (ties: registration order).
    std::vector<Camera*> ActiveCameras() const;

private:
    struct OverlayEntry {
        int id;
        int order;
        Overlay draw;
    };
    void DrawCamera(RenderDevice& device, Camera& camera);

    Engine& engine_;
    int hook_ = 0;
    RenderDevice* device_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<RenderComponent*> components_;
    std::vector<OverlayEntry> overlays_;
    int nextOverlay_ = 1;
    bool rendering_ = false;
    bool enabled_ = true;
};

}  // namespace engine
