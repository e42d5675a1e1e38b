// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>

struct _ENetPacket;

namespace net {

// Reliable messages for one client that wait for room in its ENet window, oldest first. It holds
// a reference to each packet (they are shared by a room's members) and counts what it holds, so
// the server's bounds cost nothing per message and nothing here is ever walked.
class SendQueue {
public:
    SendQueue() = default;
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;
    ~SendQueue() { Clear(); }

    bool empty() const { return packets_.empty(); }
    std::size_t messages() const { return packets_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t FrontBytes() const;

    void Push(_ENetPacket* packet);
    // Hands the oldest packet and this queue's reference to it to the caller.
    _ENetPacket* Pop();
    void Clear();

private:
    std::deque<_ENetPacket*> packets_;
    std::size_t bytes_ = 0;
};

}  // namespace net
