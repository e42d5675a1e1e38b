// SPDX-License-Identifier: MIT
#include "platform/net/TemplateRegistry.h"

#include "platform/engine/SceneObject.h"

namespace net {

void TemplateRegistry::Register(const std::string& name, engine::SceneObject& original) {
    entries_[name] = Entry{engine::Ref<engine::SceneObject>(&original), nullptr};
}

void TemplateRegistry::Register(const std::string& name, Factory factory) {
    entries_[name] = Entry{nullptr, std::move(factory)};
}

engine::SceneObject* TemplateRegistry::Create(const std::string& name, engine::Vec3 position,
                                              float rotation) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    if (it->second.factory) return it->second.factory(position, rotation);
    if (auto* original = it->second.original.get()) {
        auto* copy = engine::Instantiate(*original, position, rotation);
        if (copy && !copy->activeSelf()) copy->SetActive(true);
        return copy;
    }
    return nullptr;
}

}  // namespace net
