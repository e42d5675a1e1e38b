// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace engine {

// Base of everything a Ref can point at. The life token dies with the object, which is how
// weak references learn that their target is gone.
class Object {
public:
    struct LifeToken {};

    Object() : life_(std::make_shared<LifeToken>()) {}
    // A copy is a new object with its own identity.
    Object(const Object&) : life_(std::make_shared<LifeToken>()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    std::weak_ptr<LifeToken> lifeToken() const { return life_; }

private:
    std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
