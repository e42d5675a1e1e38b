// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Component.h"

namespace audio {

// A component that plays one clip at a time through one voice of the current audio device.
// Settings changed while playing (volume, pitch, loop) apply at once; Play starts from the
// beginning with the current settings, cutting off whatever was playing. With play-on-awake set,
// the source starts its clip whenever it is enabled; disabling it stops it.
class AudioSource : public engine::Behaviour<AudioSource> {
public:
    AudioSource() = default;
    // A clone copies the settings, never the voice: it gets a voice of its own when it first plays.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    // Changing the clip stops the one playing; Play starts the new one.
    void SetClip(AudioClipPtr clip);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }

    // Does nothing unless the source is enabled on an active object.
    void Play();
    void Stop();
    bool isPlaying() const;

    // Diagnostics: this source's voice (0 until it first needs one) and the device's record of
    // its last play (null if it never played).
    VoiceId voice() const { return voice_; }
    const PlayRecord* lastPlay() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    VoiceId EnsureVoice();
    void ReleaseVoice();

    AudioClipPtr clip_;
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    std::shared_ptr<AudioDevice> device_;
    VoiceId voice_ = 0;
};

}  // namespace audio
