// SPDX-License-Identifier: MIT
#pragma once

#include <unordered_map>

#include "platform/audio/AudioBackend.h"

namespace audio {

// Plays nothing out loud but keeps each voice's playback position, so a headless run sees
// the same playing/stopped states a real device would: a clip ends after its length divided
// by the pitch, and a looping clip keeps playing until stopped.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(Clock clock);

    std::string_view name() const override { return "null"; }
    bool isNull() const override { return true; }

    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, const AudioClipPtr& clip, float pitch, float gain, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetClock(Clock clock) override;

private:
    struct Voice {
        AudioClipPtr clip;
        float pitch = 1.0f;
        float gain = 1.0f;
        bool loop = false;
        bool started = false;
        // Seconds of the clip already played at `since`.
        double position = 0.0;
        double since = 0.0;
    };

    double Now() const;
    // Folds the time since the last change into `position`, so a pitch change applies from now on.
    void Settle(Voice& voice) const;
    static bool Finished(const Voice& voice, double position);

    Clock clock_;
    VoiceId nextId_ = 1;
    std::unordered_map<VoiceId, Voice> voices_;
};

}  // namespace audio
