// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

namespace detail {
// What a subscription needs of its event, whatever the event's arguments.
class EventCore {
public:
    virtual ~EventCore() = default;
    virtual void Remove(uint64_t id) = 0;
    virtual bool Contains(uint64_t id) const = 0;
};
}  // namespace detail

// One handler on one Event, ended when the subscription is destroyed or reset. The holder keeps
// it as a member, so the handler goes with the holder however the holder ends (an early return,
// a failed test assertion, an exception). Ending it after the event is gone does nothing; ending
// it while the event is being raised is as safe as any removal during a raise.
// Move-only: a handler has exactly one holder.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCore> event, uint64_t id) : event_(std::move(event)), id_(id) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : event_(std::move(other.event_)), id_(std::exchange(other.id_, 0)) {}
    // Ends the handler held so far, then holds the other's.
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            event_ = std::move(other.event_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    // Removes the handler now.
    void Reset() {
        if (auto event = event_.lock()) event->Remove(id_);
        event_.reset();
        id_ = 0;
    }
    // Lets go without removing: the handler then stays for the event's whole life.
    void Release() {
        event_.reset();
        id_ = 0;
    }
    // The event is alive and still has this handler.
    bool Active() const {
        auto event = event_.lock();
        return event && event->Contains(id_);
    }

private:
    std::weak_ptr<detail::EventCore> event_;
    uint64_t id_ = 0;
};

}  // namespace engine
