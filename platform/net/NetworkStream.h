// SPDX-License-Identifier: MIT
#pragma once

#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace net {

// One send of a view's serialisation stream as its observed components see it: the owner
// writes, every copy reads, in the same order.
class NetworkStream {
public:
    explicit NetworkStream(StreamWriter& w) : _writer(&w) {}
    explicit NetworkStream(StreamReader& r) : _reader(&r) {}

    bool IsWriting() const { return _writer != nullptr; }
    template <class T>
    void SendNext(T&& value) {
        if (_writer) _writer->SendNext(std::forward<T>(value));
    }
    Value ReceiveNext() { return _reader ? _reader->ReceiveNext() : Value{}; }

private:
    StreamWriter* _writer = nullptr;
    StreamReader* _reader = nullptr;
};

// A component a network view observes: it takes part in the view's serialisation stream.
class NetworkObserver {
public:
    virtual ~NetworkObserver() = default;
    virtual void OnNetworkSerialize(NetworkStream& stream, std::int32_t sender) = 0;
};

}  // namespace net
