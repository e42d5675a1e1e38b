// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A multicast event. Handlers run in the order they subscribed. Subscribing or unsubscribing
// while the event is being raised is safe: a handler added during a raise first runs at the
// next raise, and one removed during a raise is not called again, not even later in this one.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Subscribe(Handler handler, const void* owner = nullptr) {
        auto slot = std::make_shared<Slot>(Slot{nextId_++, owner, std::move(handler)});
        slots_.push_back(slot);
        return slot->id;
    }
    template <class T>
    Id Subscribe(T* owner, void (T::*method)(Args...)) {
        return Subscribe([owner, method](Args... args) { (owner->*method)(args...); }, owner);
    }

    void Unsubscribe(Id id) {
        Remove([id](const Slot& s) { return s.id == id; });
    }
    // Removes every handler subscribed with this owner.
    void Unsubscribe(const void* owner) {
        if (!owner) return;
        Remove([owner](const Slot& s) { return s.owner == owner; });
    }
    void Clear() {
        for (auto& s : slots_) s->removed = true;
        slots_.clear();
    }

    void Raise(Args... args) {
        auto snapshot = slots_;
        for (auto& s : snapshot)
            if (!s->removed) s->handler(args...);
    }
    void operator()(Args... args) { Raise(args...); }

    size_t size() const { return slots_.size(); }

private:
    struct Slot {
        Id id;
        const void* owner;
        Handler handler;
        bool removed = false;
    };
    template <class Pred>
    void Remove(Pred pred) {
        std::erase_if(slots_, [&](const std::shared_ptr<Slot>& s) {
            if (!pred(*s)) return false;
            s->removed = true;
            return true;
        });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
    Id nextId_ = 1;
};

}  // namespace engine
