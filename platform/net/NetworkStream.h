// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <optional>

#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"

namespace net {

// One send of a view's serialisation stream as its observed components see it: the owner
// writes, every copy reads, in the same order.
class NetworkStream {
public:
    explicit NetworkStream(StreamWriter& w) : writer_(&w) {}
    explicit NetworkStream(StreamReader& r) : reader_(&r) {}

    bool IsWriting() const { return writer_ != nullptr; }
    template <class T>
    void SendNext(T&& value) {
        if (writer_) writer_->SendNext(std::forward<T>(value));
    }
    Value ReceiveNext() { return reader_ ? reader_->ReceiveNext() : Value{}; }
    // The next value as a world coordinate (or an angle): a number, finite and within
    // MAX_COORDINATE; anything else is refused (nullopt) and must move nothing.
    std::optional<float> ReceiveCoordinate() {
        const auto n = ReceiveNext().AsNumber();
        if (!n || !std::isfinite(*n) || std::fabs(*n) > MAX_COORDINATE) return std::nullopt;
        return static_cast<float>(*n);
    }
    static constexpr double MAX_COORDINATE = 1e6;

private:
    StreamWriter* writer_ = nullptr;
    StreamReader* reader_ = nullptr;
};

// A component a network view observes: it takes part in the view's serialisation stream.
class NetworkObserver {
public:
    virtual ~NetworkObserver() = default;
    virtual void OnNetworkSerialize(NetworkStream& stream, std::int32_t sender) = 0;
};

}  // namespace net
