// SPDX-License-Identifier: MIT
#pragma once

#include <unordered_map>

#include "platform/engine/Ref.h"

namespace engine {

// Originals to their copies, for one clone operation; links that point outside the cloned tree
// are left as they are.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }

    template <class T>
    void Remap(Ref<T>& ref) const {
        if (T* target = ref.get()) {
            auto it = map_.find(static_cast<const Object*>(target));
            if (it != map_.end()) ref.Reset(dynamic_cast<T*>(it->second));
        }
    }
    template <class T>
    T* Find(const T* original) const {
        auto it = map_.find(static_cast<const Object*>(original));
        return it == map_.end() ? nullptr : dynamic_cast<T*>(it->second);
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
