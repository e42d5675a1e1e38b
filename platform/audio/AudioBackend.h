// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace audio {

// Handle of one playback voice; 0 is never a valid voice.
using VoiceId = std::uint32_t;

// What a playback backend does: voices that play one clip at a time with a pitch, a gain and a
// loop flag. AudioDevice sits in front of it and keeps the bookkeeping common to all backends.
class AudioBackend {
public:
    // Seconds from an arbitrary start; the null backend measures playback with it.
    using Clock = std::function<double()>;

    virtual ~AudioBackend() = default;

    virtual std::string_view name() const = 0;
    virtual bool isNull() const = 0;

    virtual VoiceId CreateVoice() = 0;
    // Stops the voice and frees it; unknown ids are ignored.
    virtual void DestroyVoice(VoiceId voice) = 0;

    // Starts `clip` from its beginning, cutting off whatever the voice was playing.
    // Pitch and gain arrive already clamped to sane ranges.
    virtual void Play(VoiceId voice, const AudioClipPtr& clip, float pitch, float gain, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;

    // Only the null backend keeps time itself; real devices play in real time.
    virtual void SetClock(Clock clock) { (void)clock; }
};

}  // namespace audio
