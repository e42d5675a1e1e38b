// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Subscription.h"

namespace engine {

// A multicast event. Handlers run in the order they subscribed; each stays as long as the
// Subscription that Subscribe returns. Subscribing or ending a subscription while the event is
// being raised is safe: a handler added during a raise first runs at the next raise, and one
// removed during a raise is not called again, not even later in this one.
// Not copyable (a copy would share the handlers); a moved event keeps its subscriptions.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&& other) noexcept : core_(std::exchange(other.core_, std::make_shared<Core>())) {}
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Clear();
            core_ = std::exchange(other.core_, std::make_shared<Core>());
        }
        return *this;
    }
    ~Event() = default;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        auto slot = std::make_shared<Slot>(Slot{core_->nextId++, std::move(handler)});
        core_->slots.push_back(slot);
        return Subscription(core_, slot->id);
    }
    template <class T>
    [[nodiscard]] Subscription Subscribe(T* owner, void (T::*method)(Args...)) {
        return Subscribe([owner, method](Args... args) { (owner->*method)(args...); });
    }

    // Removes every handler; their subscriptions then end nothing.
    void Clear() {
        for (auto& s : core_->slots) s->removed = true;
        core_->slots.clear();
    }

    void Raise(Args... args) {
        auto snapshot = core_->slots;
        for (auto& s : snapshot)
            if (!s->removed) s->handler(args...);
    }
    void operator()(Args... args) { Raise(args...); }

    size_t size() const { return core_->slots.size(); }

private:
    struct Slot {
        uint64_t id;
        Handler handler;
        bool removed = false;
    };
    struct Core : detail::EventCore {
        std::vector<std::shared_ptr<Slot>> slots;
        uint64_t nextId = 1;

        void Remove(uint64_t id) override {
            std::erase_if(slots, [id](const std::shared_ptr<Slot>& s) {
                if (s->id != id) return false;
                s->removed = true;
                return true;
            });
        }
        bool Contains(uint64_t id) const override {
            return std::any_of(slots.begin(), slots.end(), [id](const auto& s) { return s->id == id; });
        }
    };

    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace engine
