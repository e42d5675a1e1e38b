// SPDX-License-Identifier: MIT
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/Vibration.h"

using namespace audio;

TEST(Vibration, EveryRequestIsCountedAndReachesTheHandler) {
    std::vector<std::uint32_t> rumbles;
    Vibration::SetHandler([&](std::uint32_t ms) {
        rumbles.push_back(ms);
        return true;
    });
    Vibration::ResetRequestCount();
    EXPECT_TRUE(Vibration::Vibrate());
    EXPECT_TRUE(Vibration::Vibrate());
    EXPECT_EQ(Vibration::requestCount(), 2u);
    EXPECT_EQ(rumbles, (std::vector<std::uint32_t>{Vibration::DURATION_MS, Vibration::DURATION_MS}));
    Vibration::SetHandler(nullptr);
}

TEST(Vibration, WithoutControllersNothingRumblesButRequestsAreStillCounted) {
    Vibration::SetHandler(nullptr);
    Vibration::SetControllersEnabled(false);
    Vibration::ResetRequestCount();
    EXPECT_FALSE(Vibration::Vibrate());
    EXPECT_EQ(Vibration::requestCount(), 1u);
    Vibration::SetControllersEnabled(true);
}

TEST(Vibration, NoWindowAndNoControllerIsNotAnError) {
    // SDL's controller subsystem starts on demand without any video; with no pad plugged in the
    // request finds nothing to rumble. A shutdown closes it (twice is harmless), and the next
    // request starts it again: turning the controllers off and on again must not end rumbles.
    Vibration::SetHandler(nullptr);
    Vibration::SetControllersEnabled(true);
    Vibration::ResetRequestCount();
    const bool rumbled = Vibration::Vibrate();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        EXPECT_FALSE(rumbled);
        GTEST_SKIP() << "SDL has no controller support here: " << SDL_GetError();
    }
    if (SDL_NumJoysticks() > 0) {
        Vibration::Shutdown();
        GTEST_SKIP() << "a controller is plugged in";
    }
    EXPECT_FALSE(rumbled) << "nothing to rumble";
    Vibration::Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    Vibration::Shutdown();
    EXPECT_FALSE(Vibration::Vibrate());
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "a request after a shutdown starts them again";
    Vibration::SetControllersEnabled(false);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "switched off, SDL is let go";
    Vibration::SetControllersEnabled(true);
    EXPECT_FALSE(Vibration::Vibrate());
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "switched on again, they come back";
    EXPECT_EQ(Vibration::requestCount(), 3u);
    Vibration::Shutdown();
}
