// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace net {

// The object templates that can be created over the network, by name. Every device must
// register the same names; an unknown name from another device is logged and skipped.
class TemplateRegistry {
public:
    using Factory = std::function<engine::SceneObject*(engine::Vec3 position, float rotation)>;

    // A built object kept as a template (typically inactive, in the engine's template scene).
    void Register(const std::string& name, engine::SceneObject& original);
    // Or code that builds the object.
    void Register(const std::string& name, Factory factory);
    bool Contains(const std::string& name) const { return entries_.count(name) > 0; }
    // Null if the name is unknown or its template is gone.
    engine::SceneObject* Create(const std::string& name, engine::Vec3 position, float rotation) const;

private:
    struct Entry {
        engine::Ref<engine::SceneObject> original;
        Factory factory;
    };
    std::map<std::string, Entry> entries_;
};

}  // namespace net
