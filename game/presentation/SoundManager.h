// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

// The one way game code makes a short sound: a fixed pool of sources used in turn, so at most as
// many sounds overlap as there are sources and the next one cuts off the oldest. No source is
// ever made or removed for a sound. Also walks the splat clips in order, plays the interface
// click and asks the device for a vibration.
class SoundManager : public engine::Behaviour<SoundManager> {
public:
    static inline SoundManager* Instance = nullptr;

    // Scene-configured; the pool and the splats must each hold at least one entry.
    audio::AudioClipPtr _interfaceClick;
    std::vector<engine::Ref<audio::AudioSource>> _sources;
    std::vector<audio::AudioClipPtr> _splats;

    // Plays `sound` on the next source of the pool; with sound switched off nothing at all
    // happens, the pool does not even move on.
    void PlaySound(const audio::AudioClipPtr& sound, float pitch, float volume);
    // The next splat clip, at pitch 1 and volume 1; the splat order moves on even with sound off.
    void PlaySplat();
    void PlayInterfaceClick();
    // One standard vibration, if the vibration switch is on.
    void Vibrate();
    void ToggleAmbiance(bool on);

    // Where the pool and the splat order stand (for tests and diagnostics).
    int pathSourceIndex() const { return _pathSourceIndex; }
    int splatIndex() const { return _splatIndex; }

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    int _pathSourceIndex = 0;
    int _splatIndex = 0;
    bool _reportedEmptyPool = false;
    bool _reportedNoSplats = false;
};
