// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace net {

// How an owned view's serialisation stream is sent.
enum class SyncMode {
    Off,                 // not sent
    Unreliable,          // every send tick
    UnreliableOnChange,  // on a send tick, only when the written values differ from the last sent
};

// What the client needs of a network view: registered under its identity, it takes remote
// calls and stream values addressed to it and, when this device owns it, writes its stream.
class ViewEndpoint {
public:
    virtual ~ViewEndpoint() = default;
    virtual SyncMode syncMode() const = 0;
    virtual void OnSerialize(StreamWriter& stream) = 0;
    virtual void OnDeserialize(StreamReader& stream, std::int32_t sender) = 0;
    virtual void OnRpc(const std::string& method, std::int32_t argument, std::int32_t sender) = 0;
};

}  // namespace net
