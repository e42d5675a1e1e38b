// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

#include "platform/engine/Subscription.h"

namespace engine {

// The subscriptions of one holder, ended together when it goes. Components keep theirs here:
// a component is cloned by copy, and a copy starts empty, as the clone subscribes for itself
// (a handler bound to the original must not end with the clone, nor run on its behalf).
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) {}
    Subscriptions& operator=(const Subscriptions& other) {
        if (this != &other) Clear();
        return *this;
    }
    Subscriptions(Subscriptions&&) noexcept = default;
    Subscriptions& operator=(Subscriptions&& other) noexcept {
        if (this != &other) {
            Clear();
            list_ = std::move(other.list_);
        }
        return *this;
    }
    ~Subscriptions() { Clear(); }

    Subscriptions& operator+=(Subscription subscription) {
        list_.push_back(std::move(subscription));
        return *this;
    }
    // Ends every handler held, in the order they were added.
    void Clear() {
        auto list = std::move(list_);
        list_.clear();
        for (auto& s : list) s.Reset();
    }
    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }

private:
    std::vector<Subscription> list_;
};

}  // namespace engine
