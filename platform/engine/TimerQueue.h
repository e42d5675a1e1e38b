// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Component;

// Delayed and repeating calls in game time, owned by a component (Invoke, InvokeRepeating).
class TimerQueue {
public:
    uint64_t Add(const Component* owner, std::function<void()> fn, float delay, float rate);
    void Cancel(uint64_t id);
    void CancelAll(const Component* owner);
    bool HasAny(const Component* owner) const;
    void Clear() { timers_.clear(); }
    // Runs every call that is due, in the order they fall due.
    void Run();

private:
    struct Timer {
        uint64_t id;
        const Component* owner;
        std::function<void()> fn;
        double dueAt;
        float rate;  // 0 for a single call
        bool cancelled = false;
    };
    std::vector<Timer> timers_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
