// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

// The player's sound and vibration switches: kept in the settings store, shown by the off-marks
// on the two settings buttons. At creation it also seeds every settings key the game reads (a key
// already stored is never overwritten) and asks for the target frame rate.
class SettingsManager : public engine::Behaviour<SettingsManager> {
public:
    static inline SettingsManager* Instance = nullptr;
    static constexpr int TARGET_FRAME_RATE = 300;

    // Settings keys and the value each gets on a first run, seeded in this order.
    static constexpr const char* SOUND_KEY = "Sound";
    static constexpr const char* VIBRATE_KEY = "Vibrate";
    static constexpr const char* HIGHEST_KEY = "Highest";
    static constexpr const char* CAN_SHOW_RATE_KEY = "CanShowRate";
    static constexpr const char* SHOW_RATE_IN_GAMES_KEY = "ShowRateInGames";
    static constexpr const char* THEME_KEY = "Theme";
    struct Seed {
        const char* key;
        std::int32_t value;
    };
    static constexpr Seed SEEDS[] = {{SOUND_KEY, 1},
                                     {VIBRATE_KEY, 1},
                                     {HIGHEST_KEY, 0},
                                     {CAN_SHOW_RATE_KEY, 1},
                                     {SHOW_RATE_IN_GAMES_KEY, 20},
                                     {THEME_KEY, 1}};

    // Scene-configured: shown exactly when the matching switch is 0.
    engine::Ref<engine::SceneObject> _soundOff;
    engine::Ref<engine::SceneObject> _vibrateOff;

    // 1 on, 0 off; read directly by SoundManager.
    std::int32_t Vibrate = 1;
    std::int32_t Sound = 1;
    // The stored "Highest", read at creation; nothing else uses it.
    std::int32_t Highest = 0;

    // Bound to the sound and vibration buttons of the settings panel.
    void ToggleSound();
    void ToggleVibrate();
    // Brings the two marks and the ambience in line with the switches.
    void HandleSettings();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;
};
