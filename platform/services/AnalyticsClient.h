// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace services {

// An analytics service as the game uses it: design events, with or without a value, and the
// completion of a progression with a score. A call may throw (std::exception) when the service
// cannot take the event; the caller decides what that means.
class AnalyticsClient {
public:
    enum class ProgressionStatus { Start, Complete, Fail };

    AnalyticsClient() = default;
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;
    virtual ~AnalyticsClient() = default;

    virtual void Initialize() = 0;
    virtual void NewDesignEvent(const std::string& eventName) = 0;
    virtual void NewDesignEvent(const std::string& eventName, float value) = 0;
    virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression,
                                     std::int32_t score) = 0;
    // Once a frame on the main thread: delivery work that must not wait. Never blocks.
    virtual void Poll() {}
    // On the way out: send what is queued at the next Poll, without waiting out a back-off.
    virtual void SendNow() {}
    // Whether a send is out, or one would start at the next Poll.
    virtual bool Delivering() const { return false; }
};

}  // namespace services
