// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Coroutine.h"

namespace engine {

class Component;

// Runs the timed sequences of all components. A sequence is a stack of coroutines: awaiting a
// child pushes it; a finished child pops and its parent goes on in the same step.
class CoroutineScheduler {
public:
    ~CoroutineScheduler();

    uint64_t Start(Component* owner, Coroutine&& coroutine);
    void Stop(uint64_t id);
    void StopAll(const Component* owner);
    void Clear();

    // After Update: time, frame and condition waits.
    void RunFrameWaits();
    // After rendering: end-of-frame waits.
    void RunEndOfFrameWaits();

    size_t running() const;
    size_t runningFor(const Component* owner) const;

private:
    struct Entry {
        uint64_t id;
        Component* owner;
        std::vector<Coroutine::Handle> stack;
        bool stopped = false;
    };
    void Drive(Entry& entry);
    void Resume(Entry& entry);
    void Compact();
    static void DestroyStack(Entry& entry);

    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;  // > 0 while the list is being walked
};

}  // namespace engine
