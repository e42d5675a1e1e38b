// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Event.h"

namespace services {

// A rewarded-video network as the game sees it: initialise, ask whether a video can be shown,
// show one, and hear back through four notifications. Nothing is ever delivered from inside a
// call: notifications are queued and handed out by Poll, which the owner calls once a frame on
// the main thread, so listeners never run re-entrantly and no locks are needed.
//
// A shown video ends in exactly one of: RewardGranted then Closed(true) (watched to the end);
// Closed(false) (closed early, or its overlay torn down; pays nothing); ShowFailed (it never
// opened).
class RewardedVideo {
public:
    // What a reward is for; carried by RewardGranted.
    struct Placement {
        std::string name;
        std::string rewardName = "Reward";
        int rewardAmount = 1;
    };
    enum class ErrorCode {
        NotInitialised = 1,
        NoVideoLoaded = 2,
        AlreadyShowing = 3,
        Offline = 4,
        Disabled = 5,
        NoDisplay = 6,
    };
    struct Error {
        ErrorCode code;
        std::string description;
        // "<description> (code N)", the network's text form of the error.
        std::string ToString() const;
    };

    static constexpr const char* DEFAULT_PLACEMENT = "DefaultRewardedVideo";

    RewardedVideo() = default;
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;
    virtual ~RewardedVideo() = default;

    // Starts the network with the application key; loading of the first video begins.
    virtual void Init(const std::string& appKey) = 0;
    // Whether a video could be shown right now.
    virtual bool IsRewardedVideoAvailable() const = 0;
    // Asks for a video; the outcome arrives through the notifications. An empty placement is
    // the default one.
    virtual void ShowRewardedVideo(const std::string& placement = {}) = 0;
    // The application went to the background (true) or came back (false); a showing video
    // holds its countdown meanwhile.
    virtual void OnApplicationPause(bool paused) = 0;
    virtual bool IsShowing() const = 0;

    // Moves the network on by `unscaledSeconds` of real time, then delivers what is queued, in
    // the order it happened. Call once a frame.
    void Poll(float unscaledSeconds);

    // Notifications (main thread, from Poll only).
    engine::Event<bool> AvailabilityChanged;
    engine::Event<const Placement&> RewardGranted;
    engine::Event<const Error&> ShowFailed;
    engine::Event<bool> Closed;  // true when the video ran to its end

protected:
    virtual void Advance(float unscaledSeconds) = 0;

    // Queue a notification for the next delivery. Availability is queued only when it differs
    // from the last value queued, so listeners hear changes, not repeats.
    void PostAvailability(bool available);
    void PostReward(Placement placement);
    void PostFailure(Error error);
    void PostClosed(bool rewarded);

private:
    struct AvailabilityNote {
        bool available;
    };
    struct ClosedNote {
        bool rewarded;
    };
    using Note = std::variant<AvailabilityNote, Placement, Error, ClosedNote>;
    std::vector<Note> pending_;
    bool lastAvailability_ = false;
};

}  // namespace services
