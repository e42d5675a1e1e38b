// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace engine {

// Finds and calls the handlers of an interface event on scene objects.
class ExecuteEvents {
public:
    // The handlers of type H on this very object that are enabled and active.
    template <class H>
    static std::vector<H*> HandlersOn(const SceneObject& object) {
        std::vector<H*> out;
        if (!object.activeInHierarchy() || object.pendingDestroy()) return out;
        for (auto& c : object.components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled()) out.push_back(h);
        return out;
    }

    // The nearest object, from `start` up through its parents, with a handler of type H.
    template <class H>
    static SceneObject* GetEventHandler(SceneObject* start) {
        for (SceneObject* o = start; o;
             o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr)
            if (!HandlersOn<H>(*o).empty()) return o;
        return nullptr;
    }

    // Calls `f` on every handler of type H on `object`; returns whether there was one.
    template <class H, class F>
    static bool Execute(SceneObject* object, F&& f) {
        if (!object) return false;
        auto handlers = HandlersOn<H>(*object);
        for (H* h : handlers) f(*h);
        return !handlers.empty();
    }

    // Execute on the nearest handler up the chain; returns the object that handled it.
    template <class H, class F>
    static SceneObject* ExecuteHierarchy(SceneObject* start, F&& f) {
        SceneObject* target = GetEventHandler<H>(start);
        Execute<H>(target, f);
        return target;
    }
};

}  // namespace engine
