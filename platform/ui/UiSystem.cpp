// SPDX-License-Identifier: MIT
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::current() {
    Engine* e = Engine::TryGet();
    return e ? &e->Service<UiSystem>() : nullptr;
}

Vec2 UiSystem::screenSize() {
    return {static_cast<float>(std::max(1, Screen::width)), static_cast<float>(std::max(1, Screen::height))};
}

void UiSystem::Refresh() {
    auto canvases = canvases_;
    for (Canvas* c : canvases)
        if (c->needsScreenLayout()) c->rectTransform().ApplyLayout();
}

void UiSystem::Register(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
    std::erase(canvases_, canvas);
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_)
        if (c->isRootCanvas() && c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSerial() < b->enableSerial();
    });
    return out;
}

std::vector<Graphic*> UiSystem::GraphicsInDrawOrder() const {
    std::vector<Graphic*> out;
    std::function<void(const Transform&)> walk = [&](const Transform& t) {
        const SceneObject& o = t.sceneObject();
        if (!o.activeSelf()) return;
        for (Graphic* g : o.GetComponents<Graphic>())
            if (g->enabled()) out.push_back(g);
        for (Transform* child : t.children()) walk(*child);
    };
    for (Canvas* c : SortedCanvases()) walk(c->transform());
    return out;
}

}  // namespace engine
