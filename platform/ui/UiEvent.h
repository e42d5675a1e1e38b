// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// The listener list of a control (a button's click, a field's edit). Unlike Event (which is not
// copied), a copy is an independent list, so cloning a control template gives the clone its own
// listeners.
// Listeners run in the order added; adding or removing during Invoke is safe (a listener added
// then first runs at the next Invoke, one removed is not called again).
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using Id = uint64_t;

    UiEvent() = default;
    UiEvent(const UiEvent& other) : nextId_(other.nextId_) {
        for (auto& s : other.slots_)
            if (!s->removed) slots_.push_back(std::make_shared<Slot>(Slot{s->id, s->fn, false}));
    }
    UiEvent& operator=(const UiEvent& other) {
        if (this != &other) {
            UiEvent copy(other);
            RemoveAllListeners();
            slots_ = std::move(copy.slots_);
            nextId_ = copy.nextId_;
        }
        return *this;
    }

    Id AddListener(Listener fn) {
        slots_.push_back(std::make_shared<Slot>(Slot{nextId_, std::move(fn), false}));
        return nextId_++;
    }
    void RemoveListener(Id id) {
        std::erase_if(slots_, [id](const std::shared_ptr<Slot>& s) {
            if (s->id != id) return false;
            s->removed = true;
            return true;
        });
    }
    void RemoveAllListeners() {
        for (auto& s : slots_) s->removed = true;
        slots_.clear();
    }
    void Invoke(Args... args) {
        auto snapshot = slots_;
        for (auto& s : snapshot)
            if (!s->removed && s->fn) s->fn(args...);
    }
    size_t listenerCount() const { return slots_.size(); }

private:
    struct Slot {
        Id id;
        Listener fn;
        bool removed;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    Id nextId_ = 1;
};

}  // namespace engine
