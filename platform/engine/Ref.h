// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/engine/Object.h"

namespace engine {

// A weak reference to a scene object, component or transform: `if (ref)` is false once the
// target has been destroyed, so code may keep links to things others remove.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.get()), token_(other.token()) {}

    void Reset(T* target = nullptr) {
        ptr_ = target;
        token_ =
            target ? static_cast<const Object*>(target)->lifeToken() : std::weak_ptr<Object::LifeToken>{};
    }

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    const std::weak_ptr<Object::LifeToken>& token() const { return token_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<Object::LifeToken> token_;
};

}  // namespace engine
