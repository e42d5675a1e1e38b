// SPDX-License-Identifier: MIT
#include "platform/net/server/SendQueue.h"

#include <enet/enet.h>

namespace net {

std::size_t SendQueue::FrontBytes() const {
    return packets_.empty() ? 0 : packets_.front()->dataLength;
}

void SendQueue::Push(ENetPacket* packet) {
    ++packet->referenceCount;
    bytes_ += packet->dataLength;
    packets_.push_back(packet);
}

ENetPacket* SendQueue::Pop() {
    ENetPacket* packet = packets_.front();
    packets_.pop_front();
    bytes_ -= packet->dataLength;
    return packet;
}

void SendQueue::Clear() {
    for (ENetPacket* packet : packets_)
        if (--packet->referenceCount == 0) enet_packet_destroy(packet);
    packets_.clear();
    bytes_ = 0;
}

}  // namespace net
